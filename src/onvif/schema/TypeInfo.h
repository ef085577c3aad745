#pragma once

// What the codecs know about a type. They walk these descriptions, so they are compiled once and not once per type.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "onvif/schema/Nullable.h"
#include "onvif/schema/XmlElement.h"

namespace onvif {

enum class Kind {
    Text,
    Token,  ///< A text without white space around it: tokens, addresses, durations.
    QName,  ///< A token that may begin with a namespace prefix.
    Bool,
    Int,
    UInt,
    Float,
    Double,
    DateTime,
    Hex,
    Base64,
    Enum,
    Record,
    Xml,
};

struct Member;

struct Enumerator {
    QLatin1String sName;
    QLatin1String sXmlText;
};

struct TypeInfo {
    Kind kind;
    QLatin1String sName;
    std::span<const Member> members;          ///< Of a record, in the order of the wire, its base's included.
    std::span<const Enumerator> enumerators;  ///< Of an enumeration, by value.
};

inline constexpr TypeInfo kText{Kind::Text, QLatin1String("text")};
inline constexpr TypeInfo kToken{Kind::Token, QLatin1String("token")};
inline constexpr TypeInfo kQName{Kind::QName, QLatin1String("QName")};
inline constexpr TypeInfo kBool{Kind::Bool, QLatin1String("boolean")};
inline constexpr TypeInfo kInt{Kind::Int, QLatin1String("int")};
inline constexpr TypeInfo kUInt{Kind::UInt, QLatin1String("unsignedInt")};
inline constexpr TypeInfo kFloat{Kind::Float, QLatin1String("float")};
inline constexpr TypeInfo kDouble{Kind::Double, QLatin1String("double")};
inline constexpr TypeInfo kDateTime{Kind::DateTime, QLatin1String("dateTime")};
inline constexpr TypeInfo kHex{Kind::Hex, QLatin1String("hexBinary")};
inline constexpr TypeInfo kBase64{Kind::Base64, QLatin1String("base64Binary")};
inline constexpr TypeInfo kXml{Kind::Xml, QLatin1String("XML")};

/// Has a `kType` for every ONVIF enumeration.
template <typename Enum>
struct EnumInfo {};

template <typename T>
concept SchemaEnum = requires { EnumInfo<T>::kType; };

template <typename T>
constexpr const TypeInfo& TypeOf() {
    if constexpr (std::same_as<T, QString>)
        return kText;
    else if constexpr (std::same_as<T, bool>)
        return kBool;
    else if constexpr (std::same_as<T, std::int32_t>)
        return kInt;
    else if constexpr (std::same_as<T, float>)
        return kFloat;
    else if constexpr (std::same_as<T, QDateTime>)
        return kDateTime;
    else if constexpr (SchemaEnum<T>)
        return EnumInfo<T>::kType;
    else
        return T::kType;
}

enum class Shape {
    Plain,    ///< Always one value, although a text or bytes may be null.
    Flagged,  ///< `std::optional`; stored with a "Specified" flag.
    Single,   ///< A record or an alternative that may be absent.
    List,
};

/// The container around the values of a member.
struct Holder {
    Shape shape;
    std::size_t (*Count)(const void* holder);
    const void* (*At)(const void* holder, std::size_t iIndex);
    /// Makes a fresh value present, at the end if there can be several.
    void* (*Add)(void* holder);
};

inline constexpr Holder kPlainHolder{Shape::Plain, [](const void*) { return std::size_t{1}; },
                                     [](const void* holder, std::size_t) { return holder; },
                                     [](void* holder) { return holder; }};

template <typename T>
struct HolderOf {
    using Value = T;
    static constexpr const Holder& kHolder = kPlainHolder;
};

template <typename Container, typename T, Shape shape>
struct OptionalHolder {
    using Value = T;
    static std::size_t Count(const void* holder) { return static_cast<const Container*>(holder)->has_value(); }
    static const void* At(const void* holder, std::size_t) { return &**static_cast<const Container*>(holder); }
    static void* Add(void* holder) { return &static_cast<Container*>(holder)->emplace(); }
    static constexpr Holder kHolder{shape, Count, At, Add};
};

template <typename T>
struct HolderOf<std::optional<T>> : OptionalHolder<std::optional<T>, T, Shape::Flagged> {};

template <typename T>
struct HolderOf<Nullable<T>> : OptionalHolder<Nullable<T>, T, Shape::Single> {};

template <typename T>
struct HolderOf<std::vector<T>> {
    using Value = T;
    using List = std::vector<T>;
    static std::size_t Count(const void* holder) { return static_cast<const List*>(holder)->size(); }
    static const void* At(const void* holder, std::size_t i) { return &(*static_cast<const List*>(holder))[i]; }
    static void* Add(void* holder) { return &static_cast<List*>(holder)->emplace_back(); }
    static constexpr Holder kHolder{Shape::List, Count, At, Add};
};

/// Sees a choice as holding only its alternative `T`.
template <typename Choice, typename T>
struct ChoiceHolder {
    static std::size_t Count(const void* holder) { return At(holder, 0) != nullptr; }
    static const void* At(const void* holder, std::size_t) {
        return std::get_if<T>(static_cast<const Choice*>(holder));
    }
    static void* Add(void* holder) { return &static_cast<Choice*>(holder)->template emplace<T>(); }
    static constexpr Holder kHolder{Shape::Single, Count, At, Add};
};

/// The schema's repeated choices are lists of one alternative or of the other, so the first item decides.
template <typename Choice, typename T>
struct ChoiceHolder<std::vector<Choice>, T> {
    using List = std::vector<Choice>;
    static std::size_t Count(const void* holder) {
        const List& list = *static_cast<const List*>(holder);
        std::size_t iCount = 0;
        while (iCount < list.size() && std::holds_alternative<T>(list[iCount])) ++iCount;
        return iCount;
    }
    static const void* At(const void* holder, std::size_t i) {
        return &std::get<T>((*static_cast<const List*>(holder))[i]);
    }
    static void* Add(void* holder) { return &std::get<T>(static_cast<List*>(holder)->emplace_back(T{})); }
    static constexpr Holder kHolder{Shape::List, Count, At, Add};
};

/// A type and the container around it.
struct Field {
    const TypeInfo* type;
    const Holder* holder;

    template <typename T>
    static constexpr Field Of() {
        return {&TypeOf<typename HolderOf<T>::Value>(), &HolderOf<T>::kHolder};
    }
};

/// Where a member is in the XML of its record.
enum class Place {
    Element,
    Attribute,  ///< A list is one attribute whose items are separated by blanks.
    Content,    ///< The text of the record's own element.
    Wildcard,   ///< The child elements that no other member names.
    Mixed,      ///< The same, and the text.
};

struct Member {
    QLatin1String sName;  ///< In C++ and in stored JSON.
    QLatin1String sXmlName;
    QLatin1String sNamespace;
    Place place;
    Field field;
    std::size_t iOffset;
    QLatin1String sDefault;   ///< A value equal to it is not written.
    QLatin1String sItemName;  ///< For a list inside a wrapper element.
    QLatin1String sItemNamespace;

    const void* In(const void* record) const { return static_cast<const std::byte*>(record) + iOffset; }
    void* In(void* record) const { return static_cast<std::byte*>(record) + iOffset; }
};

/// Refers to a record, an enumerator or a simple value, bare or in a `Nullable`, `std::optional` or `std::vector`.
struct ConstRef {
    ConstRef(const void* holder, Field fieldOfHolder) : data(holder), field(fieldOfHolder) {}
    template <typename T>
    ConstRef(const T& value) : ConstRef(&value, Field::Of<T>()) {}

    std::size_t Count() const { return field.holder->Count(data); }
    const void* At(std::size_t iIndex) const { return field.holder->At(data, iIndex); }

    const void* data;
    Field field;
};

/// The same for a fresh value that a reader fills.
struct MutableRef {
    template <typename T>
    static MutableRef To(T& value) {
        return {&value, Field::Of<T>()};
    }

    void* Add() const { return field.holder->Add(data); }

    void* data;
    Field field;
};

/// The enumerator's name, or its number when it has none.
QString EnumeratorName(const TypeInfo& type, std::int32_t iValue);

template <SchemaEnum Enum>
QString ToString(Enum value) {
    return EnumeratorName(TypeOf<Enum>(), static_cast<std::int32_t>(value));
}

}  // namespace onvif
