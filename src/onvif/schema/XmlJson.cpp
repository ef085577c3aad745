/*
 * Converts an element tree to ordered JSON and back. On the way out, ContentOf walks the tree
 * depth first with one scope of namespace declarations, which it marks and restores around each
 * element. On the way back, Markup writes the JSON as XML text and ParseXml builds the tree, so
 * stored XML has to pass the same parser as any other document. For that reason names are checked
 * and values escaped before they enter the markup.
 */
#include "onvif/schema/XmlJson.h"

#include <algorithm>

#include "core/Json.h"
#include "onvif/schema/XmlParser.h"

namespace onvif {
namespace {

constexpr int kMaxDepth = 64;
constexpr const char* kTextKey = "#text";

std::string KeyOf(const XmlElement& element) {
    return QualifiedName(element.sPrefix, element.sName).toStdString();
}

Json ContentOf(const XmlElement& element, XmlScope& scope) {
    const std::size_t iOuterScope = scope.Mark();
    Json object = Json::object();
    for (const XmlAttribute& attribute : element.attributes)
        object['@' + QualifiedName(attribute.sPrefix, attribute.sName).toStdString()] = attribute.sValue.toStdString();
    for (const auto& [sPrefix, sNamespace] : element.NewDeclarations(scope))
        object[sPrefix.isEmpty() ? "@xmlns" : "@xmlns:" + sPrefix.toStdString()] = sNamespace.toStdString();

    for (const XmlElement& child : element.children) {
        // This has to be asked before the next line, because operator[] creates a missing member
        // and every child would then look repeated.
        const bool bRepeated = object.contains(KeyOf(child));
        Json& slot = object[KeyOf(child)];
        // ContentOf never returns an array, so an array found here is one that was gathered
        // earlier. Three children of one name with the texts 1, 2 and 3 give "1", then ["1", "2"],
        // then ["1", "2", "3"].
        if (bRepeated && !slot.is_array()) slot = Json::array({std::move(slot)});
        if (bRepeated)
            slot.push_back(ContentOf(child, scope));
        else
            slot = ContentOf(child, scope);
    }

    // Without this, the next sibling would be read as if it stood inside this element's
    // declarations.
    scope.Restore(iOuterScope);

    // This form cannot tell where text stands among the children, so all of it comes first.
    const QString sText = element.Text();
    // With no attributes, declarations or children there is no object: the result is a plain
    // string, or null for an empty element. EscapedText turns that null back into empty text.
    if (object.empty()) return sText.isEmpty() ? Json() : Json(sText.toStdString());
    if (!sText.isEmpty()) object[kTextKey] = sText.toStdString();
    return object;
}

/// The file may come from anywhere, and the element may be sent to a device: a name must not carry markup.
QString CheckedName(const std::string& key) {
    const QString sName = QString::fromStdString(key);
    const auto isAllowed = [](QChar c) {
        return c.unicode() > 0x7F || c.isLetterOrNumber() || QStringView(u"_-.:").contains(c);
    };
    if (sName.isEmpty() || !std::ranges::all_of(sName, isAllowed)) throw XmlError("'" + sName + "' is no XML name.");
    return sName;
}

QString EscapedText(const Json& json) {
    if (json.is_structured()) throw XmlError("A text was expected in stored XML.");
    if (json.is_null()) return {};
    // Numbers and booleans are accepted too and written as JSON spells them, such as 5 or true.
    QString sText = QString::fromStdString(json.is_string() ? json.get<std::string>() : json.dump());
    // Earlier versions kept a character that arrived as a reference, such as "&#1;", and XML cannot carry.
    while (const auto forbidden = ForbiddenInXml(sText)) sText.remove(QChar(*forbidden));
    return EscapeXml(sText);
}

// An array passes on its parent's depth and adds one for its items. In an object at depth 3, a
// member holding [1, 2] therefore writes two elements at depth 4, the same depth a single value
// would have. An empty array writes nothing.
QString Markup(const QString& sName, const Json& content, int iDepth) {
    if (iDepth > kMaxDepth) throw XmlError("The elements are nested too deeply.");
    QString sAttributes;
    QString sInner;
    if (content.is_array()) {
        for (const Json& item : content) sInner += Markup(sName, item, iDepth + 1);
        return sInner;
    }
    if (!content.is_object()) return '<' + sName + '>' + EscapedText(content) + "</" + sName + '>';
    // Attributes and content are gathered apart, so an "@" member may also come after the
    // children. Other members that begin with "#" are passed over.
    for (const auto& [key, value] : content.items()) {
        if (key.starts_with('@'))
            sAttributes += ' ' + CheckedName(key.substr(1)) + "=\"" + EscapedText(value) + '"';
        else if (key == kTextKey || key == "#cdata-section")
            sInner += EscapedText(value);
        else if (!key.starts_with('#'))
            sInner += Markup(CheckedName(key), value, iDepth + !value.is_array());
    }
    return '<' + sName + sAttributes + '>' + sInner + "</" + sName + '>';
}

}  // namespace

Json XmlToJson(const XmlElement& element) {
    Json object = Json::object();
    XmlScope scope;
    object[element.sName.isEmpty() ? kTextKey : KeyOf(element)] = ContentOf(element, scope);
    return object;
}

XmlElement XmlFromJson(const Json& json) {
    // The size is checked first because the lines below read the first member without asking
    // whether there is one.
    if (!json.is_object() || json.size() != 1) throw XmlError("Stored XML must be an object with one member.");
    const bool bBareText = json.begin().key() == kTextKey;
    XmlElement element = ParseXml(Markup(bBareText ? "text" : CheckedName(json.begin().key()), json.front(), 0));
    if (bBareText) element = {.sText = element.sText, .declarations = element.declarations};
    return element;
}

}  // namespace onvif
