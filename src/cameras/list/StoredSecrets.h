#pragma once

// How passwords are kept out of the program's own files. Protecting throws when the user's key cannot be made.

#include <map>
#include <string>

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace StoredSecrets {

/// The protected form of an address that has a password in it ("rtsp://user:password@host/", "...?pwd=password"),
/// else the address.
QString ProtectAddress(const QString& sAddress);

/// The secret in a protected form, or null when it cannot be opened. Any other text is returned as it is.
QString OpenSecret(const QString& sStored);

/// The protected forms in a record that could not be opened, by the JSON pointers of their members.
using Unopened = std::map<std::string, std::string>;

/// Protects, in the JSON of an `NVTInfo`, the password and every address that holds one. A member that is still
/// empty gets back what could not be opened, so that the secret is there again when the key is.
void ProtectRecord(nlohmann::ordered_json& record, const Unopened& unopened = {});

/// For a copy that nobody connects with: blanks the password, takes the user information out of every address, and
/// masks the passwords among their parameters.
void StripRecord(nlohmann::ordered_json& record);

/// The reverse of `ProtectRecord`. Clear texts stay, and what cannot be opened becomes null.
Unopened OpenRecord(nlohmann::ordered_json& record);

}  // namespace StoredSecrets
