/*
 * Fills typed records from an element tree, guided by the TypeInfo of each type. ReadXml adds a
 * value to its target and, for a record, has a RecordReader match attributes, text and children to
 * the members. Children lead back to ReadXml through ReadIfPresent, so nested records are read by
 * recursion. Attributes are read before children, so for a member that takes one value the
 * attribute wins. A child that matches no member goes to a wildcard or mixed member if the type
 * has one, and is otherwise dropped.
 */
#include <algorithm>

#include "onvif/schema/Media.h"
#include "onvif/schema/Namespaces.h"
#include "onvif/schema/SimpleValue.h"
#include "onvif/schema/XmlCodec.h"

namespace onvif {
namespace {

bool IsBlank(const QString& sText) {
    return QStringView(sText).trimmed().isEmpty();
}

/// xsi:type and xsi:nil say something about a value, but are none.
bool HasValue(const XmlAttribute& attribute) {
    return attribute.sNamespace != ns::xsi && !IsBlank(attribute.sValue);
}

// Looks all the way down: an element whose descendants are all empty has no content either, and
// ReadIfPresent then adds no record for it.
bool HasContent(const XmlElement& element) {
    return !IsBlank(element.Text()) || std::ranges::any_of(element.attributes, HasValue) ||
           std::ranges::any_of(element.children, HasContent);
}

/// An element on its own, without the text that followed it in its parent.
void Keep(const XmlElement& element, MutableRef target) {
    // The cast holds only for a field whose values are XmlElement, which the callers have to see
    // to.
    auto& kept = *static_cast<XmlElement*>(target.Add());
    kept = element;
    kept.sTail.clear();
}

void ReadIfPresent(const XmlElement& element, MutableRef target) {
    switch (target.field.type->kind) {
        case Kind::Xml:
            // The element is only a wrapper here and its first child is the value. WriteXml wraps
            // it again in the same way.
            if (!element.children.empty()) Keep(element.children.front(), target);
            break;
        case Kind::Record:
            if (HasContent(element)) ReadXml(element, target);
            break;
        default:
            if (!IsBlank(element.Text())) ReadXml(element, target);
    }
}

class RecordReader {
public:
    RecordReader(const TypeInfo& type, void* record) : _type(type), _record(record), _states(type.members.size()) {}

    void Read(const XmlElement& element) {
        for (const XmlAttribute& attribute : element.attributes) ReadAttribute(attribute);
        if (!IsBlank(element.Text())) ReadText(element);

        // This needs a pass of its own, because an extension may stand before the real element. If
        // a maker's "Name" came first and were read at once, it would claim the member and the
        // standard "Name" after it would be ignored.
        for (const XmlElement& child : element.children) {
            if (const Member* member = Named(child.sName); member && child.sNamespace == member->sNamespace)
                StateOf(*member).bHasExactMatch = true;
        }
        for (const XmlElement& child : element.children) ReadChild(child);

        // The comparison of addresses also vouches for the cast in NoteRelabelledEncoding, which
        // must not be called for another type.
        if (&_type == &VideoEncoderConfiguration::kType) NoteRelabelledEncoding(element);
    }

private:
    struct State {
        bool bRead = false;
        /// An element in the member's own namespace is there, so a namesake is some maker's extension.
        bool bHasExactMatch = false;
    };

    // The index comes from the member's address, so `member` must be an item of `_type.members`
    // itself and not a copy. Named and Placed return pointers to such items.
    State& StateOf(const Member& member) { return _states[&member - _type.members.data()]; }
    MutableRef Target(const Member& member) const { return {member.In(_record), member.field}; }

    /// False when the member takes one value and already has it.
    bool Claim(const Member& member) {
        // The member is marked as read even if its element turns out to be empty. Because of this
        // side effect, callers ask for the claim last, after every other condition has been met.
        return !std::exchange(StateOf(member).bRead, true) || member.field.holder->shape == Shape::List;
    }

    const Member* Named(const QString& sName) const {
        for (const Member& member : _type.members) {
            // Both places are searched for attributes and for children, so a value is found even
            // when a device sends an attribute as an element or the reverse.
            if (member.sXmlName == sName && (member.place == Place::Element || member.place == Place::Attribute))
                return &member;
        }
        return nullptr;
    }

    const Member* Placed(Place place) const {
        for (const Member& member : _type.members) {
            if (member.place == place) return &member;
        }
        return nullptr;
    }

    void ReadAttribute(const XmlAttribute& attribute) {
        const Member* member = HasValue(attribute) ? Named(attribute.sName) : nullptr;
        // One string cannot fill a record or an XML value. Such a member stays unclaimed, so that
        // a child element can still supply it.
        if (member && member->field.type->kind != Kind::Record && member->field.type->kind != Kind::Xml &&
            Claim(*member))
            ReadValues(*member, attribute.sValue);
    }

    void ReadValues(const Member& member, const QString& sText) const {
        // For a list, "1  2 3" becomes three items. A single value keeps its text whole, blanks
        // included. Callers pass no blank text, so the split yields no empty item.
        const bool bList = member.field.holder->shape == Shape::List;
        for (const QString& sItem : bList ? sText.simplified().split(' ') : QStringList(sText))
            ParseValue(*member.field.type, sItem, Target(member).Add());
    }

    // In a mixed member, bare text is kept as an element without a name, and WriteWildcard
    // recognises it by that.
    void ReadText(const XmlElement& element) const {
        if (const Member* content = Placed(Place::Content)) ReadValues(*content, element.Text());
        // The text that follows a child stays with that child, so that the order survives.
        if (const Member* mixed = Placed(Place::Mixed);
            mixed && (!element.sText.isEmpty() || !element.declarations.empty()))
            *static_cast<XmlElement*>(Target(*mixed).Add()) = {.sText = element.sText,
                                                               .declarations = element.declarations};
    }

    void ReadChild(const XmlElement& child) {
        const Member* member = Named(child.sName);
        // A child in a foreign namespace is still accepted by its name alone, as long as no
        // sibling has the member's own namespace.
        if (!member || (StateOf(*member).bHasExactMatch && child.sNamespace != member->sNamespace)) {
            KeepUnknown(child);
        } else if (!Claim(*member)) {
            // A second element for a member that takes one value is ignored. It does not go to the
            // wildcard, since its name is known.
            return;
        } else if (member->sItemName.isEmpty()) {
            ReadIfPresent(child, Target(*member));
        } else {
            // The child is a wrapper around the items of a list. Children of the wrapper with
            // another name are skipped.
            for (const XmlElement& item : child.children) {
                if (item.sName == member->sItemName) ReadIfPresent(item, Target(*member));
            }
        }
    }

    void KeepUnknown(const XmlElement& child) {
        // A wildcard stores the element without the text after it, while a mixed member stores
        // that text too, because there it is part of the content.
        if (const Member* any = Placed(Place::Wildcard); any && Claim(*any)) {
            Keep(child, Target(*any));
        } else if (const Member* mixed = Placed(Place::Mixed); mixed && Claim(*mixed)) {
            *static_cast<XmlElement*>(Target(*mixed).Add()) = child;
        }
    }

    /// "H265" has been read as MPEG4. Sending such a configuration back would change the camera's encoding.
    void NoteRelabelledEncoding(const XmlElement& element) const {
        const XmlElement* encoding = element.Child("Encoding");
        static_cast<VideoEncoderConfiguration*>(_record)->bDeviceSaidH265 =
            encoding && encoding->sText.contains(u"H265", Qt::CaseInsensitive);
    }

    const TypeInfo& _type;
    void* _record;
    std::vector<State> _states;
};

}  // namespace

void ReadXml(const XmlElement& element, MutableRef target) {
    const TypeInfo& type = *target.field.type;
    if (type.kind == Kind::Record) {
        // The record is added before anything is read into it, so calling this directly on an
        // empty element still leaves a default record. ReadIfPresent is what holds such elements
        // back.
        RecordReader(type, target.Add()).Read(element);
    } else {
        const QString sText = element.Text();
        // An element that is present but has no text is handed on as an empty string and not as
        // null, which in WriteXml stands for a value to be left out.
        ParseValue(type, sText.isNull() ? QString("") : sText, target.Add());
    }
}

}  // namespace onvif
