#pragma once

// The JSON forms of the camera records, with passwords in the clear, as exports carry them. Whatever is stored on
// this computer goes through cameras/list/StoredSecrets.h as well.
//
// Every member is written, a null text as null. Reading changes the members that are present and ignores computed
// and unknown ones; it throws an `Error` of the kind `InvalidData` when a value does not fit its member.

#include <nlohmann/json_fwd.hpp>

class NVTInfo;
class ONVIFDevice;
struct CustomCommand;
struct NVTInfoUniversal;

void to_json(nlohmann::ordered_json& json, const NVTInfo& camera);
void from_json(const nlohmann::ordered_json& json, NVTInfo& camera);

void to_json(nlohmann::ordered_json& json, const ONVIFDevice& device);
void from_json(const nlohmann::ordered_json& json, ONVIFDevice& device);

void to_json(nlohmann::ordered_json& json, const NVTInfoUniversal& camera);
void from_json(const nlohmann::ordered_json& json, NVTInfoUniversal& camera);

void to_json(nlohmann::ordered_json& json, const CustomCommand& command);
void from_json(const nlohmann::ordered_json& json, CustomCommand& command);
