/*
 * Writes XML elements as text and offers lookups in their tree. `ToXml` and `ToString` both start
 * `Write` with an empty `XmlScope`, so the outermost element declares what it needs and the result
 * stands alone. `Write` descends recursively; at each element it marks the scope, lets
 * `NewDeclarations` add the missing prefixes, writes the children and restores the scope. Texts
 * and attribute values pass through `EscapeXml`, which throws for characters that XML cannot hold.
 */
#include "onvif/schema/XmlElement.h"

#include <algorithm>

#include "onvif/schema/XmlParser.h"

namespace onvif {
namespace {

bool HasText(const XmlElement& element) {
    return !element.sText.isEmpty() ||
           std::ranges::any_of(element.children, [](const XmlElement& child) { return !child.sTail.isEmpty(); });
}

/// `sNewLine` is what precedes this element's tags: empty, or a line break and the indentation. Mixed content is
/// not indented, since that would change its text.
void Write(QString& sOut, const XmlElement& element, XmlScope& scope, const QString& sNewLine) {
    // An element without a name is bare text and has no tags, attributes or scope of its own.
    if (element.sName.isEmpty()) {
        sOut += EscapeXml(element.sText);
        return;
    }
    // Taken before `NewDeclarations` changes the scope. Without the restoring at the end, a
    // following sibling would rely on declarations that ended with this element.
    const std::size_t iOuterScope = scope.Mark();
    const QString sTag = QualifiedName(element.sPrefix, element.sName);
    sOut += '<' + sTag;
    for (const XmlAttribute& attribute : element.attributes)
        sOut += ' ' + QualifiedName(attribute.sPrefix, attribute.sName) + "=\"" + EscapeXml(attribute.sValue) + '"';
    // This call also enters the declarations in `scope`, so children do not repeat them. It must
    // run once for each element: a second call would find nothing new.
    for (const auto& [sPrefix, sNamespace] : element.NewDeclarations(scope))
        sOut += (sPrefix.isEmpty() ? " xmlns" : " xmlns:") + sPrefix + "=\"" + EscapeXml(sNamespace) + '"';

    if (element.sText.isEmpty() && element.children.empty()) {
        sOut += sNewLine.isEmpty() ? "/>" : " />";
    } else {
        sOut += '>' + EscapeXml(element.sText);
        const bool bIndented = !sNewLine.isEmpty() && !HasText(element);
        // The indentation grows by two blanks a level. Once an element has text, the empty string
        // is passed down, which switches indentation off for everything below it.
        const QString sInner = bIndented ? sNewLine + "  " : QString();
        for (const XmlElement& child : element.children) {
            sOut += sInner;
            Write(sOut, child, scope, sInner);
            // The parent writes the tail, since it follows the child's end tag. The tail of the
            // outermost element is therefore left out.
            sOut += EscapeXml(child.sTail);
        }
        if (bIndented && !element.children.empty()) sOut += sNewLine;
        sOut += "</" + sTag + '>';
    }
    scope.Restore(iOuterScope);
}

}  // namespace

XmlScope::XmlScope(std::initializer_list<std::pair<QString, QString>> declarations) {
    // These bypass the undo list, so `Restore(0)` leaves them in force.
    for (const auto& [sPrefix, sNamespace] : declarations) _namespaces.insert(sPrefix, sNamespace);
}

void XmlScope::Declare(const QString& sPrefix, const QString& sNamespace) {
    const auto found = _namespaces.constFind(sPrefix);
    // `nullopt` records that the prefix was not declared at all, which differs from being declared
    // with an empty namespace.
    _undo.emplace_back(sPrefix, found == _namespaces.constEnd() ? std::nullopt : std::optional(*found));
    _namespaces.insert(sPrefix, sNamespace);
}

void XmlScope::Restore(std::size_t iMark) {
    // Goes backwards because a prefix may have been declared more than once since the mark. With
    // "a" set to X and then to Y, the first step brings back X and the second removes "a".
    for (; _undo.size() > iMark; _undo.pop_back()) {
        const auto& [sPrefix, sBefore] = _undo.back();
        if (sBefore)
            _namespaces.insert(sPrefix, *sBefore);
        else
            _namespaces.remove(sPrefix);
    }
}

const XmlElement* XmlElement::Child(QAnyStringView sLocalName) const {
    for (const XmlElement& child : children) {
        if (child.sName == sLocalName) return &child;
    }
    return nullptr;
}

// Tests each child before its descendants and finishes its subtree before the next sibling, which
// gives document order. The element itself is not tested, and namespaces are ignored.
const XmlElement* XmlElement::Find(QAnyStringView sLocalName) const {
    for (const XmlElement& child : children) {
        if (const XmlElement* found = child.sName == sLocalName ? &child : child.Find(sLocalName)) return found;
    }
    return nullptr;
}

QString XmlElement::Text() const {
    QString sAll = sText;
    for (const XmlElement& child : children) sAll += child.sTail;
    return sAll;
}

// Text after a child belongs to that child's tail; added to `sText` it would move in front of the
// children.
void XmlElement::AppendText(const QString& sMore) {
    (children.empty() ? sText : children.back().sTail) += sMore;
}

std::vector<XmlElement::Declaration> XmlElement::NewDeclarations(XmlScope& scope) const {
    std::vector<Declaration> added;
    const auto declare = [&](const Declaration& needed) {
        // The prefix "xml" is bound by XML itself and needs no declaration. An undeclared prefix
        // reads as an empty namespace, so a plain element at the top declares nothing, while the
        // same element inside a default namespace gets xmlns="".
        if (needed.sPrefix != u"xml" && scope.NamespaceOf(needed.sPrefix) != needed.sNamespace) {
            scope.Declare(needed.sPrefix, needed.sNamespace);
            added.push_back(needed);
        }
    };
    declare({sPrefix, sNamespace});
    for (const XmlAttribute& attribute : attributes) {
        // A default namespace does not apply to attributes, so one without a prefix needs no
        // declaration.
        if (!attribute.sPrefix.isEmpty()) declare({attribute.sPrefix, attribute.sNamespace});
    }
    for (const Declaration& declaration : declarations) declare(declaration);
    return added;
}

QString XmlElement::ToXml() const {
    QString sOut;
    XmlScope scope;
    Write(sOut, *this, scope, {});
    return sOut;
}

QString XmlElement::ToString() const {
    QString sOut;
    XmlScope scope;
    // The line break switches indentation on. It does not appear in front of the outermost
    // element, because `Write` puts line breaks before children and end tags.
    Write(sOut, *this, scope, "\n");
    return sOut;
}

std::optional<char16_t> ForbiddenInXml(QStringView sText) {
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const QChar c = sText[i];
        if (c.unicode() >= 0x20 && c.unicode() < 0xD800) continue;
        if (c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') return c.unicode();
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) return c.unicode();
        // A character beyond U+FFFF is two code units, as D83D DE00 for U+1F600. A high half
        // followed by a low one is skipped as a pair; a half that stands alone is returned.
        if (c.isHighSurrogate() && i + 1 < sText.size() && sText[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return c.unicode();
        }
    }
    return std::nullopt;
}

void RefuseForbidden(QStringView sText, const QString& sWhat) {
    if (const auto forbidden = ForbiddenInXml(sText)) {
        // Pads the code to four digits, so a vertical tab is reported as U+000B.
        const QString sCode = QString::number(*forbidden, 16).toUpper().rightJustified(4, '0');
        throw XmlError(sWhat + " holds the character U+" + sCode + ", which cannot be sent to a device.");
    }
}

QString EscapeXml(const QString& sText) {
    // Must come first: the loop below would turn a control character into a reference, which XML
    // 1.0 forbids as well. After this check, the characters below 0x20 can be just tab, line feed
    // and carriage return.
    RefuseForbidden(sText, "A value");
    QString sOut;
    // `toHtmlEscaped` replaces the angle brackets, the ampersand and the double quote, but not the
    // apostrophe, so attribute values must stand in double quotes, as `Write` puts them.
    for (const QChar character : sText.toHtmlEscaped()) {
        // A parser would change literal tabs and line breaks in an attribute's value.
        if (character.unicode() < 0x20)
            sOut += "&#" + QString::number(character.unicode()) + ';';
        else
            sOut += character;
    }
    return sOut;
}

QString QualifiedName(const QString& sPrefix, const QString& sName) {
    return sPrefix.isEmpty() ? sName : sPrefix + ':' + sName;
}

}  // namespace onvif
