#include "onvif/schema/XmlParser.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

#include <QSet>

namespace onvif {
namespace {

// Far beyond any real answer. They bound the time and memory that a hostile one can take.
constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 250'000;
constexpr int kMaxPrefixes = 512;
constexpr int kMaxNamesInElement = 512;
constexpr int kMaxLengthWithPrefixes = 4096;
/// Of the prefixes that texts and attribute values mention, in all elements together.
constexpr int kMaxMentionedPrefixes = 65'536;

constexpr int kMaxTagExcerpt = 80;

/// Refuses what is nested too deeply or has too many elements and attributes before the parser builds anything, in
/// one pass over the tags. It need not judge the syntax: the parser does that.
void CheckShape(std::string_view xml) {
    int iDepth = 0;
    int iNodes = 0;
    const auto skipPast = [&](std::size_t iFrom, std::string_view end) {
        const std::size_t iEnd = xml.find(end, iFrom);
        return iEnd == std::string_view::npos ? xml.size() : iEnd + end.size();
    };
    for (std::size_t i = xml.find('<'); i < xml.size(); i = xml.find('<', i)) {
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            i = skipPast(i + 2, ">");
        } else {
            const bool bEndTag = rest.starts_with("</");
            std::size_t j = i + 1;
            char quote = 0;
            int iAttributes = 0;
            for (; j < xml.size() && (quote || (xml[j] != '>' && xml[j] != '<')); ++j) {
                if (quote) {
                    if (xml[j] == quote) quote = 0;
                } else if (xml[j] == '"' || xml[j] == '\'') {
                    quote = xml[j];
                } else if (xml[j] == '=') {
                    ++iAttributes;
                }
            }
            const bool bEmpty = j < xml.size() && xml[j] == '>' && xml[j - 1] == '/';
            if (bEndTag) {
                --iDepth;
            } else {
                iNodes += 1 + iAttributes;
                // The tree builder counts the root as depth 0.
                if (!bEmpty && ++iDepth > kMaxDepth + 1) throw XmlError("The elements are nested too deeply.");
            }
            if (iNodes > kMaxNodes) throw XmlError("The document has too many elements and attributes.");
            i = j;
        }
    }
}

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
        QString sNamespace = scope.NamespaceOf(sPrefix);
        if (sNamespace.isEmpty()) sPrefix.clear();
        return sNamespace;
    }
};

class TreeBuilder {
public:
    explicit TreeBuilder(XmlScope scope) : _scope(std::move(scope)) {}

    XmlElement Build(pugi::xml_node node, int iDepth) {
        if (iDepth > kMaxDepth) throw XmlError("The elements are nested too deeply.");
        Count();
        const std::size_t iOuterScope = _scope.Mark();
        ReadDeclarations(node);

        Name name = NameOf(node.name());
        XmlElement element{.sName = name.sLocal, .sNamespace = name.Resolve(_scope), .sPrefix = name.sPrefix};
        ReadAttributes(node, element);
        if (*node.value()) element.sText = TextOf(node.value());  // the only child, a text
        // A vector that grows holds its old and its new items for a moment, which for a long list is much.
        element.children.reserve(static_cast<std::size_t>(std::ranges::count_if(
            node.children(), [](pugi::xml_node child) { return child.type() == pugi::node_element; })));
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                element.AppendText(TextOf(child.value()));
            else if (NameOf(child.name()).IsUsable())
                element.children.push_back(Build(child, iDepth + 1));
        }
        KeepMentionedPrefixes(element);
        LimitNames(element);
        _scope.Restore(iOuterScope);
        return element;
    }

private:
    /// Names repeat, so each is made once and its text shared by every element and attribute that has it.
    const Name& NameOf(const char* qualified) {
        const std::string_view key(qualified);
        if (const auto found = _names.find(key); found != _names.end()) return found->second;
        return _names.emplace(key, Name(qualified)).first->second;
    }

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

    void ReadDeclarations(pugi::xml_node node) {
        for (const pugi::xml_attribute attribute : node.attributes()) {
            Count();
            const Name& name = NameOf(attribute.name());
            if (!name.IsDeclaration()) continue;
            const QString sPrefix = name.sPrefix.isEmpty() ? QString() : name.sLocal;
            const QString sNamespace = TextOf(attribute.value());
            if (name.IsUsable() && sPrefix != u"xmlns" && _scope.NamespaceOf(sPrefix) != sNamespace)
                _scope.Declare(sPrefix, sNamespace);
        }
        if (_scope.Size() > kMaxPrefixes) throw XmlError("The document declares too many namespaces.");
    }

    void ReadAttributes(pugi::xml_node node, XmlElement& element) {
        QSet<QString> seen;
        for (const pugi::xml_attribute attribute : node.attributes()) {
            Name name = NameOf(attribute.name());
            if (!name.IsUsable() || name.IsDeclaration() || name.sLocal == u"xmlns") continue;
            const QString sNamespace = name.sPrefix.isEmpty() ? QString() : name.Resolve(_scope);
            const QString sKey = QualifiedName(name.sPrefix, name.sLocal);
            if (seen.contains(sKey)) continue;
            seen.insert(sKey);
            element.attributes.push_back({name.sLocal, TextOf(attribute.value()), sNamespace, name.sPrefix});
        }
    }

    void KeepMentionedPrefixes(XmlElement& element) {
        QSet<QString> kept;
        const auto keep = [&](const QString& sValue) {
            if (sValue.size() > kMaxLengthWithPrefixes) return;
            const auto isNameCharacter = [](QChar c) {
                return c.isLetterOrNumber() || c == '_' || c == '-' || c == '.';
            };
            for (qsizetype iColon = sValue.indexOf(':'); iColon >= 0; iColon = sValue.indexOf(':', iColon + 1)) {
                qsizetype iStart = iColon;
                while (iStart > 0 && isNameCharacter(sValue[iStart - 1])) --iStart;
                if (iStart == iColon) continue;
                const QString sPrefix = sValue.sliced(iStart, iColon - iStart);
                if (kept.contains(sPrefix)) continue;
                const QString sNamespace = _scope.NamespaceOf(sPrefix);
                if (sNamespace.isEmpty()) continue;
                if (++_iMentioned > kMaxMentionedPrefixes)
                    throw XmlError("The texts mention too many namespace prefixes.");
                kept.insert(sPrefix);
                element.declarations.push_back({sPrefix, sNamespace});
            }
        };
        for (const XmlAttribute& attribute : element.attributes) keep(attribute.sValue);
        keep(element.sText);
        for (const XmlElement& child : element.children) keep(child.sTail);
    }

    XmlScope _scope;
    /// The views are into the document, which outlives the builder.
    std::unordered_map<std::string_view, Name> _names;
    int _iNodes = 0;
    int _iMentioned = 0;
};

/// Takes out the references to the character zero, such as "&#0;" or "&#x00;". The parser would turn one into the end
/// of its text, and what follows it in that text would be lost.
void DropZeroReferences(QByteArray& buffer) {
    qsizetype iKept = 0;
    for (qsizetype i = 0; i < buffer.size();) {
        if (buffer[i] == '&' && i + 2 < buffer.size() && buffer[i + 1] == '#') {
            qsizetype iEnd = i + 2;
            if (buffer[iEnd] == 'x' || buffer[iEnd] == 'X') ++iEnd;
            const qsizetype iDigits = iEnd;
            while (iEnd < buffer.size() && buffer[iEnd] == '0') ++iEnd;
            if (iEnd > iDigits && iEnd < buffer.size() && buffer[iEnd] == ';') {
                i = iEnd + 1;
                continue;
            }
        }
        buffer[iKept++] = buffer[i++];
    }
    buffer.truncate(iKept);
}

XmlError SyntaxError(const pugi::xml_parse_result& result, const QByteArray& utf8) {
    const qsizetype iOffset = std::min<qsizetype>(result.offset, utf8.size() - 1);
    QByteArray tag = utf8.mid(std::max<qsizetype>(utf8.lastIndexOf('<', iOffset), 0), kMaxTagExcerpt);
    if (const qsizetype iEnd = tag.indexOf('>'); iEnd >= 0) tag.truncate(iEnd + 1);
    return XmlError(QString("%1 at byte %2.").arg(result.description()).arg(result.offset), QString::fromUtf8(tag),
                    result.status == pugi::status_end_element_mismatch);
}

/// `buffer` is written into. `original` gives its bytes as they were, to quote from where the syntax is wrong.
template <typename Original>
XmlElement ParseInPlace(QByteArray buffer, const Original& original) {
    // What follows a zero is left over in the sender's buffer.
    if (const qsizetype iZero = buffer.indexOf('\0'); iZero >= 0) buffer.truncate(iZero);
    const auto isForbidden = [](unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
    if (std::ranges::any_of(buffer, isForbidden)) throw XmlError("A control character is not allowed in XML.");
    if (buffer.contains("&#")) DropZeroReferences(buffer);
    CheckShape(std::string_view(buffer.constData(), static_cast<std::size_t>(buffer.size())));

    // As a fragment, because otherwise text in front of the root would go unnoticed. In place, because an answer
    // may be large: the parser then keeps no copy of its own.
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        buffer.data(), static_cast<std::size_t>(buffer.size()),
        pugi::parse_default | pugi::parse_fragment | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    if (!result) {
        document.reset();
        buffer.clear();
        throw SyntaxError(result, original());
    }
    const pugi::xml_node root = document.first_child();
    if (root.type() != pugi::node_element || !Name(root.name()).IsUsable())
        throw XmlError("The document does not begin with an element.");
    return TreeBuilder({{"xml", "http://www.w3.org/XML/1998/namespace"}}).Build(root, 0);
}

}  // namespace

XmlElement ParseXml(const QString& sXml) {
    const QStringView xml = QStringView(sXml).left(sXml.indexOf(QChar(0)));
    return ParseInPlace(xml.toUtf8(), [&] { return xml.toUtf8(); });
}

XmlElement ParseUtf8Xml(const QByteArray& utf8) {
    return ParseInPlace(QByteArray(utf8.constData(), utf8.size()), [&] { return utf8; });
}

}  // namespace onvif
