#pragma once

#include <nlohmann/json_fwd.hpp>

#include "onvif/schema/XmlElement.h"

namespace onvif {

/// An object whose one member has the element's name. Attributes and namespace declarations begin with "@", text
/// beside them is "#text", and children of one name are gathered in an array.
nlohmann::ordered_json XmlToJson(const XmlElement& element);

/// The reverse. Throws an `Error` of the kind `InvalidData` when `json` describes no element.
XmlElement XmlFromJson(const nlohmann::ordered_json& json);

}  // namespace onvif
