/*
 * Builds an element tree from typed records, guided by the same TypeInfo as the reader. WriteXml
 * appends one child to the parent for each value; for a record, WriteMember turns each member into
 * child elements, an attribute or text, and child elements lead back to WriteXml. Members are
 * written in the order of the type's list, which thereby fixes the order of the elements. A
 * formatted text that is null, unlike one that is empty, means that nothing is written.
 */
#include "onvif/schema/SimpleValue.h"
#include "onvif/schema/XmlCodec.h"

namespace onvif {
namespace {

/// The text of a simple value inside `owner`, which gets the declaration that a qualified name needs.
QString TextIn(XmlElement& owner, const TypeInfo& type, const void* value) {
    QString sText = FormatValue(type, value);
    if (type.kind == Kind::QName) {
        // Everything before the last colon: "tt:Name" gives "tt", and a name without a colon gives
        // an empty prefix.
        const QString sPrefix = sText.section(':', 0, -2);
        if (const QString sNamespace = NamespaceOfPrefix(sPrefix); !sNamespace.isEmpty())
            owner.declarations.push_back({sPrefix, sNamespace});
    }
    return sText;
}

void WriteAttribute(XmlElement& element, const Member& member, ConstRef values) {
    QStringList items;
    for (std::size_t i = 0; i < values.Count(); ++i) {
        if (const QString sItem = TextIn(element, *member.field.type, values.At(i)); !sItem.isNull())
            items.append(sItem);
    }
    // A list becomes one value, so "a" and "b" are sent as "a b". The default is compared with
    // this joined text, and an attribute equal to it is left out.
    const QString sValue = items.join(' ');
    if (!items.isEmpty() && (member.sDefault.isEmpty() || sValue != member.sDefault))
        element.attributes.push_back(
            {member.sXmlName, sValue, member.sNamespace, PrefixOfNamespace(member.sNamespace)});
}

void WriteWildcard(XmlElement& element, ConstRef values) {
    for (std::size_t i = 0; i < values.Count(); ++i) {
        const XmlElement& any = *static_cast<const XmlElement*>(values.At(i));
        // An element without a name is bare text from a mixed member. Its declarations have to
        // move along, or a prefix used in the text would lose its namespace.
        if (any.sName.isEmpty()) {
            element.AppendText(any.sText);
            element.declarations.insert(element.declarations.end(), any.declarations.begin(), any.declarations.end());
        } else {
            element.children.push_back(any);
        }
    }
}

void WriteMember(XmlElement& element, const Member& member, ConstRef values) {
    switch (member.place) {
        case Place::Element:
            if (member.sItemName.isEmpty()) {
                WriteXml(element, member.sXmlName, member.sNamespace, values);
            } else if (values.Count() > 0) {
                // The wrapper is created only when there are items, so an empty list leaves no
                // empty element behind.
                element.children.push_back({member.sXmlName, member.sNamespace});
                WriteXml(element.children.back(), member.sItemName, member.sItemNamespace, values);
            }
            break;
        case Place::Attribute: WriteAttribute(element, member, values); break;
        case Place::Content: element.sText = TextIn(element, *member.field.type, values.At(0)); break;
        case Place::Wildcard:
        case Place::Mixed: WriteWildcard(element, values); break;
    }
}

}  // namespace

void WriteXml(XmlElement& parent, const QString& sName, const QString& sNamespace, ConstRef values) {
    const TypeInfo& type = *values.field.type;
    for (std::size_t i = 0; i < values.Count(); ++i) {
        const void* value = values.At(i);
        XmlElement element{sName, sNamespace};
        if (type.kind == Kind::Record) {
            for (const Member& member : type.members) WriteMember(element, member, {member.In(value), member.field});
        } else if (type.kind == Kind::Xml) {
            // The value keeps its own name and goes inside an element named after the member, from
            // which ReadIfPresent takes it out again.
            element.children.push_back(*static_cast<const XmlElement*>(value));
        } else {
            element.sText = TextIn(element, type, value);
            // Skips the append below, so the whole element is left out. An empty text that is not
            // null still gives an empty element.
            if (element.sText.isNull()) continue;
        }
        parent.children.push_back(std::move(element));
    }
}

}  // namespace onvif
