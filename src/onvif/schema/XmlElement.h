#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

namespace onvif {

/// The namespace of each prefix in force; the empty prefix has the default namespace. What is declared after a
/// `Mark` is undone by `Restore`, so that an element's declarations cost the same however many are in force.
class XmlScope {
public:
    XmlScope() = default;
    XmlScope(std::initializer_list<std::pair<QString, QString>> declarations);

    /// Empty when the prefix is not declared.
    QString NamespaceOf(const QString& sPrefix) const { return _namespaces.value(sPrefix); }
    /// How many prefixes are declared.
    qsizetype Size() const { return _namespaces.size(); }
    void Declare(const QString& sPrefix, const QString& sNamespace);

    std::size_t Mark() const { return _undo.size(); }
    void Restore(std::size_t iMark);

private:
    QHash<QString, QString> _namespaces;
    /// Each prefix that was declared, with the namespace that it had before.
    std::vector<std::pair<QString, std::optional<QString>>> _undo;
};

struct XmlAttribute {
    QString sName;  ///< Without prefix.
    QString sValue;
    QString sNamespace;
    QString sPrefix;  ///< Needed exactly when there is a namespace.
};

/// An XML element that stands on its own: it knows its namespaces without the document that it came from.
///
/// Text and children keep their order: `sText` comes first, then each child followed by its `sTail`.
struct XmlElement {
    struct Declaration {
        QString sPrefix;
        QString sNamespace;
    };

    QString sName;  ///< Without prefix. Empty for the bare text in mixed content.
    QString sNamespace;
    QString sPrefix;
    QString sText;  ///< The text in front of the first child; with no children, all of the element's text.
    std::vector<XmlAttribute> attributes;
    std::vector<XmlElement> children;
    /// The prefixes that the text or an attribute's value mentions, as in the topic "tns1:VideoSource".
    std::vector<Declaration> declarations;
    /// The text between this element's end and its parent's next child. Not part of the element itself.
    QString sTail;

    /// The first child of that local name, or null.
    const XmlElement* Child(QAnyStringView sLocalName) const;
    /// The first element of that local name anywhere below this one, in document order, or null.
    const XmlElement* Find(QAnyStringView sLocalName) const;

    /// All of the text directly inside the element, that between its children included, in document order.
    QString Text() const;
    /// Adds text after whatever the element holds so far.
    void AppendText(const QString& sMore);

    /// What the start tag must declare beyond `scope`, to which it is added.
    std::vector<Declaration> NewDeclarations(XmlScope& scope) const;

    /// The XML for a peer, without white space between elements. Throws `XmlError` for a text that XML cannot hold.
    QString ToXml() const;
    /// The XML for a reader, indented where that adds no text.
    QString ToString() const;
};

/// `sText` as element text or as an attribute's value. Throws `XmlError` when it holds a character that XML 1.0 does
/// not allow even as a reference: a control character other than tab, line feed and carriage return, U+FFFE,
/// U+FFFF, or half of a surrogate pair.
QString EscapeXml(const QString& sText);
/// The first character of `sText` that XML 1.0 does not allow, if any.
std::optional<char16_t> ForbiddenInXml(QStringView sText);
/// Throws `XmlError` when `sText` holds such a character, saying that `sWhat`, as "The user name", does.
void RefuseForbidden(QStringView sText, const QString& sWhat);
/// "prefix:name", or the name alone.
QString QualifiedName(const QString& sPrefix, const QString& sName);

}  // namespace onvif
