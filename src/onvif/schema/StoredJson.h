#pragma once

// The form in which ONVIF records are kept in the program's own files.
//
// A record is an object with every member under its C++ name. What is absent, an empty list included, is null. An
// optional value is followed by a flag of its name and "Specified". An enumerator is its number, a date ISO 8601,
// bytes Base64, and extension XML as `XmlToJson` writes it.

#include <nlohmann/json_fwd.hpp>

#include "onvif/schema/TypeInfo.h"

namespace onvif {

/// Takes a record or an enumerator, bare or in a `Nullable` or `std::vector`.
nlohmann::ordered_json ToJson(ConstRef value);

namespace detail {
void ReadJson(const nlohmann::ordered_json& json, MutableRef target, int iDepth = 0);
}

/// Unknown members are ignored, missing ones keep their defaults, and a single value may stand for a list. Throws an
/// `Error` of the kind `InvalidData`, leaving `target` as it was, when a value does not fit its member.
template <typename T>
void FromJson(const nlohmann::ordered_json& json, T& target) {
    T value{};
    detail::ReadJson(json, MutableRef::To(value));
    target = std::move(value);
}

}  // namespace onvif
