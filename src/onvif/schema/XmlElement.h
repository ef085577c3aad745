#pragma once

#include <vector>

#include <QHash>
#include <QString>

namespace onvif {

/// The namespace of each prefix; the empty prefix has the default namespace.
using XmlScope = QHash<QString, QString>;

struct XmlAttribute {
    QString sName;  ///< Without prefix.
    QString sValue;
    QString sNamespace;
    QString sPrefix;  ///< Needed exactly when there is a namespace.
};

/// An XML element that stands on its own: it knows its namespaces without the document that it came from.
struct XmlElement {
    struct Declaration {
        QString sPrefix;
        QString sNamespace;
    };

    QString sName;  ///< Without prefix. Empty for the bare text in mixed content.
    QString sNamespace;
    QString sPrefix;
    QString sText;  ///< The text directly inside the element.
    std::vector<XmlAttribute> attributes;
    std::vector<XmlElement> children;
    /// The prefixes that the text or an attribute's value mentions, as in the topic "tns1:VideoSource".
    std::vector<Declaration> declarations;

    /// The first child of that local name, or null.
    const XmlElement* Child(QAnyStringView sLocalName) const;
    /// The first element of that local name anywhere below this one, in document order, or null.
    const XmlElement* Find(QAnyStringView sLocalName) const;

    /// What the start tag must declare beyond `scope`, to which it is added.
    std::vector<Declaration> NewDeclarations(XmlScope& scope) const;

    /// The XML for a peer, without white space between elements.
    QString ToXml() const;
    /// The XML for a reader, indented.
    QString ToString() const;
};

/// `sText` as element text or as an attribute's value.
QString EscapeXml(const QString& sText);
/// "prefix:name", or the name alone.
QString QualifiedName(const QString& sPrefix, const QString& sName);

}  // namespace onvif
