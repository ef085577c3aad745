#include "onvif/schema/XmlParser.h"

#include <algorithm>
#include <string_view>

#include <pugixml.hpp>

#include <QSet>

namespace onvif {
namespace {

// Far beyond any real answer. They bound the time that a hostile one can take from the UI thread.
constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 250'000;
constexpr int kMaxPrefixes = 512;
constexpr int kMaxNamesInElement = 512;
constexpr int kMaxLengthWithPrefixes = 4096;

constexpr int kMaxTagExcerpt = 80;

/// A character that XML forbids can still arrive as a reference, such as "&#1;". It is left out.
QString TextOf(const char* utf8) {
    const std::string_view bytes(utf8);
    const auto isForbidden = [](unsigned char c) { return c < 0x20 || c == 0xEF; };
    QString sText = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (std::ranges::any_of(bytes, isForbidden)) {
        sText.removeIf([](QChar c) {
            return (c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') || c.unicode() == 0xFFFE ||
                   c.unicode() == 0xFFFF;
        });
    }
    return sText;
}

struct Name {
    QString sPrefix;
    QString sLocal;

    /// Takes the last two parts, so that "tt::Name" and "tt:tr2:Name" are read as they were meant.
    explicit Name(const char* qualified) {
        const QStringList parts = QString::fromUtf8(qualified).split(':', Qt::SkipEmptyParts);
        sLocal = parts.value(parts.size() - 1);
        sPrefix = parts.value(parts.size() - 2);
    }

    bool IsUsable() const { return !sLocal.isEmpty() && (sLocal[0].isLetter() || sLocal[0] == '_'); }
    bool IsDeclaration() const { return sPrefix == u"xmlns" || (sPrefix.isEmpty() && sLocal == u"xmlns"); }

    /// The namespace of the prefix, which is dropped when it has none.
    QString Resolve(const XmlScope& scope) {
        QString sNamespace = scope.value(sPrefix);
        if (sNamespace.isEmpty()) sPrefix.clear();
        return sNamespace;
    }
};

void KeepMentionedPrefixes(XmlElement& element, const QString& sValue, const XmlScope& scope) {
    if (sValue.size() > kMaxLengthWithPrefixes) return;
    const auto isNameCharacter = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-' || c == '.'; };
    for (qsizetype iColon = sValue.indexOf(':'); iColon >= 0; iColon = sValue.indexOf(':', iColon + 1)) {
        qsizetype iStart = iColon;
        while (iStart > 0 && isNameCharacter(sValue[iStart - 1])) --iStart;
        const QString sPrefix = sValue.sliced(iStart, iColon - iStart);
        const QString sNamespace = sPrefix.isEmpty() ? QString() : scope.value(sPrefix);
        const auto isKept = [&](const auto& declaration) { return declaration.sPrefix == sPrefix; };
        if (!sNamespace.isEmpty() && std::ranges::none_of(element.declarations, isKept))
            element.declarations.push_back({sPrefix, sNamespace});
    }
}

class TreeBuilder {
public:
    XmlElement Build(pugi::xml_node node, XmlScope scope, int iDepth) {
        if (iDepth > kMaxDepth) throw XmlError("The elements are nested too deeply.");
        Count();
        ReadDeclarations(node, scope);

        Name name(node.name());
        XmlElement element{.sName = name.sLocal, .sNamespace = name.Resolve(scope), .sPrefix = name.sPrefix};
        ReadAttributes(node, scope, element);
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                element.AppendText(TextOf(child.value()));
            else if (Name(child.name()).IsUsable())
                element.children.push_back(Build(child, scope, iDepth + 1));
        }
        KeepMentionedPrefixes(element, element.sText, scope);
        for (const XmlElement& child : element.children) KeepMentionedPrefixes(element, child.sTail, scope);
        LimitNames(element);
        return element;
    }

private:
    void Count() {
        if (++_iNodes > kMaxNodes) throw XmlError("The document has too many elements and attributes.");
    }

    static void LimitNames(const XmlElement& element) {
        if (element.children.size() + element.attributes.size() <= kMaxNamesInElement) return;
        QSet<QString> names;
        for (const XmlElement& child : element.children) names.insert(QualifiedName(child.sPrefix, child.sName));
        if (names.size() + element.attributes.size() > kMaxNamesInElement)
            throw XmlError("An element has too many different members.");
    }

    void ReadDeclarations(pugi::xml_node node, XmlScope& scope) {
        for (const pugi::xml_attribute attribute : node.attributes()) {
            Count();
            const Name name(attribute.name());
            if (!name.IsDeclaration()) continue;
            const QString sPrefix = name.sPrefix.isEmpty() ? QString() : name.sLocal;
            const QString sNamespace = TextOf(attribute.value());
            if (name.IsUsable() && sPrefix != u"xmlns" && std::as_const(scope).value(sPrefix) != sNamespace)
                scope.insert(sPrefix, sNamespace);
        }
        if (scope.size() > kMaxPrefixes) throw XmlError("The document declares too many namespaces.");
    }

    static void ReadAttributes(pugi::xml_node node, const XmlScope& scope, XmlElement& element) {
        QSet<QString> seen;
        for (const pugi::xml_attribute attribute : node.attributes()) {
            Name name(attribute.name());
            if (!name.IsUsable() || name.IsDeclaration() || name.sLocal == u"xmlns") continue;
            const QString sNamespace = name.sPrefix.isEmpty() ? QString() : name.Resolve(scope);
            const QString sKey = QualifiedName(name.sPrefix, name.sLocal);
            if (seen.contains(sKey)) continue;
            seen.insert(sKey);
            element.attributes.push_back({name.sLocal, TextOf(attribute.value()), sNamespace, name.sPrefix});
            KeepMentionedPrefixes(element, element.attributes.back().sValue, scope);
        }
    }

    int _iNodes = 0;
};

XmlError SyntaxError(const pugi::xml_parse_result& result, const QByteArray& utf8) {
    const qsizetype iOffset = std::min<qsizetype>(result.offset, utf8.size() - 1);
    QByteArray tag = utf8.mid(std::max<qsizetype>(utf8.lastIndexOf('<', iOffset), 0), kMaxTagExcerpt);
    if (const qsizetype iEnd = tag.indexOf('>'); iEnd >= 0) tag.truncate(iEnd + 1);
    return XmlError(QString("%1 at byte %2.").arg(result.description()).arg(result.offset), QString::fromUtf8(tag),
                    result.status == pugi::status_end_element_mismatch);
}

}  // namespace

XmlElement ParseXml(const QString& sXml) {
    // What follows a zero is left over in the sender's buffer.
    const QByteArray utf8 = sXml.left(sXml.indexOf(QChar(0))).toUtf8();
    const auto isForbidden = [](unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
    if (std::ranges::any_of(utf8, isForbidden)) throw XmlError("A control character is not allowed in XML.");

    // As a fragment, because otherwise text in front of the root would go unnoticed.
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!result) throw SyntaxError(result, utf8);
    const pugi::xml_node root = document.first_child();
    if (root.type() != pugi::node_element || !Name(root.name()).IsUsable())
        throw XmlError("The document does not begin with an element.");
    return TreeBuilder().Build(root, {{"xml", "http://www.w3.org/XML/1998/namespace"}}, 0);
}

}  // namespace onvif
