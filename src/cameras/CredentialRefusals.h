#pragma once

// Cameras that have refused their credentials. Cameras lock an account after a few failed log-ins, so nothing asks
// such a camera again with the same credentials until the user has edited it or asked for it by hand. Whether a
// camera stands refused follows the service of its address in platform/LogInRefusals.h, which every path of every
// process of the profile counts in: a camera whose service has accepted its credentials is not held back by refusals
// elsewhere. This keeps what the user is told of each camera. The settings hold the camera's id, the keyed hash of
// its credentials and the text: never the password. UI thread only.

#include <QString>
#include <QUuid>

#include "platform/LogInRefusals.h"

class NVTInfo;

namespace CredentialRefusals {

/// The camera's present credentials at the service of its address.
LogInRefusals::LogIn LogInOf(const NVTInfo& camera);
/// The camera has refused the credentials that it has now, and is not to be asked again; `sText` says so to the user.
/// `sService` is the service of the path that gave up ("rtsp://host:554"), where that is not the service of the
/// camera's address: a stream may be held back by refusals elsewhere on its host while the address has accepted.
void Note(const NVTInfo& camera, const QString& sText, const QString& sService = {});
/// The text of the refusal while the camera's present credentials stand refused, at the service of its address or at
/// the one noted with them, else a null text.
QString Of(const NVTInfo& camera);
/// The same for a camera known by its id, its address and the credentials.
QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword);
/// The user has changed the camera, or asks for it again: its present credentials may be tried `kMax` times again.
/// Other cameras keep the refusals of theirs.
void Forget(const NVTInfo& camera);
/// The camera has been deleted: what the settings keep of it goes too. The count stays with its device.
void Drop(const QUuid& gID);

}  // namespace CredentialRefusals
