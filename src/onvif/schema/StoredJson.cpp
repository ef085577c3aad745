/*
 * Turns records into JSON and back by walking their `TypeInfo`, with no code for a particular
 * record. `ToJson` deals with the container, `WriteValue` with one value and `WriteRecord` with
 * the members, for which it calls `ToJson` again; `ReadJson`, `ReadValue` and `ReadRecord` form
 * the same circle for reading. Most simple values pass through `FormatValue` and `ParseValue`.
 * Reading fills its target step by step, so a failure can leave it half filled, which is why
 * `FromJson` passes in a temporary.
 */
#include "onvif/schema/StoredJson.h"

#include "core/Json.h"
#include "onvif/schema/SimpleValue.h"
#include "onvif/schema/XmlJson.h"
#include "platform/Error.h"

namespace onvif {
namespace {

// Each record inside a record takes further stack frames when read, so the depth of the input must
// be bounded. Depth 100 is still read and 101 throws.
constexpr int kMaxDepth = 100;

std::string KeyOf(const Member& member) {
    return {member.sName.data(), static_cast<std::size_t>(member.sName.size())};
}

std::string FlagOf(const Member& member) {
    return KeyOf(member) + "Specified";
}

/// What stands beside a flag that is false.
Json ZeroOf(const TypeInfo& type) {
    switch (type.kind) {
        case Kind::Bool: return false;
        case Kind::Float:
        case Kind::Double: return 0.0;
        case Kind::DateTime: {
            // A default `QDateTime` is invalid, which `FormatValue` writes as the zero date.
            const QDateTime zero;
            return FormatValue(type, &zero).toStdString();
        }
        default: return 0;
    }
}

Json WriteRecord(const TypeInfo& type, const void* record) {
    Json object = Json::object();
    for (const Member& member : type.members) {
        const ConstRef values(member.In(record), member.field);
        // Both keys are written even when the value is absent: an empty optional integer gives 0
        // and a false flag. The flag is what tells this from a real 0 in `ReadRecord`.
        if (member.field.holder->shape == Shape::Flagged) {
            object[KeyOf(member)] = values.Count() > 0 ? ToJson(values) : ZeroOf(*member.field.type);
            object[FlagOf(member)] = values.Count() > 0;
        } else {
            object[KeyOf(member)] = ToJson(values);
        }
    }
    return object;
}

/// A prefix whose namespace is unknown stays in the name.
Json WriteQualifiedName(const QString& sText) {
    if (sText.isNull()) return nullptr;
    // Takes what stands before the last colon. With a known prefix, "tns1:VideoSource" is split
    // into its namespace and "VideoSource"; otherwise the name is stored whole.
    const QString sNamespace = NamespaceOfPrefix(sText.section(':', 0, -2));
    const QString sName = sNamespace.isEmpty() ? sText : sText.section(':', -1);
    return {{"Namespace", sNamespace.toStdString()}, {"Name", sName.toStdString()}, {"IsEmpty", sText.isEmpty()}};
}

Json WriteValue(const TypeInfo& type, const void* value) {
    switch (type.kind) {
        case Kind::Record: return WriteRecord(type, value);
        case Kind::Xml: return XmlToJson(*static_cast<const XmlElement*>(value));
        case Kind::QName: return WriteQualifiedName(*static_cast<const QString*>(value));
        case Kind::Bool: return *static_cast<const bool*>(value);
        case Kind::Enum: return GetEnum(value);
        case Kind::Int:
        // 64 bits hold both kinds, so an unsigned 4294967295 does not turn negative.
        case Kind::UInt: return FormatValue(type, value).toLongLong();
        case Kind::Float:
        case Kind::Double:
            // By way of the text, so that the float 0.1 is not stored as 0.10000000149.
            return FormatValue(type, value).toDouble();
        default:
            // Hex and Base64 values are both a `QByteArray`, so passing `kBase64` is enough to
            // store either as Base64. `ReadValue` makes the same exchange.
            const QString sText = FormatValue(type.kind == Kind::Hex ? kBase64 : type, value);
            return sText.isNull() ? Json() : Json(sText.toStdString());
    }
}

[[noreturn]] void Reject(const TypeInfo& type, const Json& json) {
    throw Error(ErrorKind::InvalidData, QString("A JSON %1 cannot be read as %2.").arg(json.type_name(), type.sName));
}

QString TextOf(const TypeInfo& type, const Json& json) {
    if (json.is_structured()) Reject(type, json);
    // Numbers and flags go through their JSON text, 5 as "5" and true as "true", which
    // `ParseValue` understands. A string is taken without its quotes, so a number in quotes is
    // read too.
    const std::string text = json.is_string() ? json.get<std::string>() : json.dump();
    return QString::fromUtf8(text.c_str(), static_cast<qsizetype>(text.size()));
}

void ReadRecord(const TypeInfo& type, const Json& json, void* record, int iDepth) {
    if (!json.is_object()) Reject(type, json);
    for (const Member& member : type.members) {
        const auto value = json.find(KeyOf(member));
        const auto flag = json.find(FlagOf(member));
        if (value != json.end() && (flag == json.end() || *flag != false))
            detail::ReadJson(*value, {member.In(record), member.field}, iDepth + 1);
    }
}

QString ReadQualifiedName(const Json& json) {
    const auto part = [&](const char* key) {
        const auto found = json.find(key);
        return found == json.end() || found->is_null() ? QString() : TextOf(kQName, *found);
    };
    // A prefix that was unknown when writing is still part of "Name" and so returns with it,
    // although "Namespace" is empty.
    return QualifiedName(PrefixOfNamespace(part("Namespace")), part("Name"));
}

void ReadValue(const Json& json, MutableRef target, int iDepth) {
    const TypeInfo& type = *target.field.type;
    // Returns before `Add`, so null leaves an optional value absent and a plain one at its
    // default. A null inside a list adds no item.
    if (json.is_null()) return;
    if (type.kind == Kind::Record)
        ReadRecord(type, json, target.Add(), iDepth);
    else if (type.kind == Kind::Xml)
        *static_cast<XmlElement*>(target.Add()) = XmlFromJson(json);
    else if (type.kind == Kind::QName && json.is_object())
        ParseValue(type, ReadQualifiedName(json), target.Add());
    else
        ParseValue(type.kind == Kind::Hex ? kBase64 : type, TextOf(type, json), target.Add());
}

}  // namespace

Json ToJson(ConstRef value) {
    if (value.Count() == 0) return nullptr;
    if (value.field.holder->shape != Shape::List) return WriteValue(*value.field.type, value.At(0));
    Json array = Json::array();
    for (std::size_t i = 0, iCount = value.Count(); i < iCount; ++i)
        array.push_back(WriteValue(*value.field.type, value.At(i)));
    return array;
}

void detail::ReadJson(const Json& json, MutableRef target, int iDepth) {
    if (iDepth > kMaxDepth) throw Error(ErrorKind::InvalidData, "The records are nested too deeply.");
    // An array for a member that is no list goes on to `ReadValue` as one value, where records and
    // simple types refuse it.
    if (json.is_array() && target.field.holder->shape == Shape::List) {
        for (const Json& item : json) ReadValue(item, target, iDepth);
    } else {
        ReadValue(json, target, iDepth);
    }
}

}  // namespace onvif
