#pragma once

// Cameras that have refused their credentials. Cameras lock an account after a few failed log-ins, so nothing asks
// such a camera again with the same credentials until the user has edited it or asked for it by hand. UI thread only.

#include <QString>
#include <QUuid>

class NVTInfo;

namespace CredentialRefusals {

/// The camera has refused the credentials that it has now; `sText` says so to the user.
void Note(const NVTInfo& camera, const QString& sText);
/// That text while the camera's present credentials stand refused, else a null text.
QString Of(const NVTInfo& camera);
/// The user has changed the camera, or asks for it again: it may be tried once more.
void Forget(const QUuid& gID);

}  // namespace CredentialRefusals
