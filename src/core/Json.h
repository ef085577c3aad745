#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>
#include <vector>

/// A JSON value whose objects keep their members in order. In a header, prefer `nlohmann::ordered_json` from
/// <nlohmann/json_fwd.hpp>.
using Json = nlohmann::ordered_json;

/// `QString` as JSON text; JSON null reads as a null string.
void to_json(Json& json, const QString& sText);
void from_json(const Json& json, QString& sText);

/// `std::optional` as a value or null.
template <class T>
struct nlohmann::adl_serializer<std::optional<T>> {
    static void to_json(Json& json, const std::optional<T>& value) { json = value ? Json(*value) : Json(nullptr); }
    static void from_json(const Json& json, std::optional<T>& value) {
        value = json.is_null() ? std::nullopt : std::optional<T>(json.template get<T>());
    }
};

/// Parses outside input; a UTF-8 byte-order mark is skipped. Throws `ErrorKind::InvalidData`, without quoting the
/// text, when it is not JSON or nests deeper than 200 levels.
Json ParseJson(const QByteArray& utf8);
Json ParseJson(const QString& sText);

/// The value as UTF-8, on one line unless an indentation is given. Invalid UTF-8 inside it is replaced.
QByteArray ToJsonBytes(const Json& json, int iIndent = -1);
QString ToJsonText(const Json& json, int iIndent = -1);

/// The named member, or JSON null when it is missing or `object` is no object.
const Json& JsonMember(const Json& object, std::string_view sName);

/// The named member as a `T`, or `fallback` when it is missing or null. Throws when it is of another type.
template <class T>
T JsonValue(const Json& object, std::string_view sName, T fallback = {}) {
    const Json& member = JsonMember(object, sName);
    return member.is_null() ? std::move(fallback) : member.template get<T>();
}

/// Reads a member that is meant to be an array but, made from XML, is a single value when its element occurred once.
template <class T>
struct CustomJsonConverter {
    /// Such members are written as ordinary arrays.
    static constexpr bool CanWrite = false;

    template <class U>
    static constexpr bool CanConvert() {
        return std::is_same_v<U, std::vector<T>>;
    }

    /// The items, or nothing when a number, flag or enumeration is given as null. Other failures are thrown.
    static std::optional<std::vector<T>> ReadJson(const Json& token) {
        std::vector<T> items;
        const auto add = [&items](const Json& item) {
            if (item.is_null() && (std::is_arithmetic_v<T> || std::is_enum_v<T>)) {
                return false;
            }
            items.push_back(item.is_null() ? T{} : item.template get<T>());
            return true;
        };
        const bool bRead = token.is_array() ? std::all_of(token.begin(), token.end(), add) : add(token);
        return bRead ? std::optional(std::move(items)) : std::nullopt;
    }
};
