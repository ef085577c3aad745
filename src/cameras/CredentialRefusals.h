#pragma once

// Cameras that have refused their credentials. Cameras lock an account after a few failed log-ins, so nothing asks
// such a camera again with the same credentials until the user has edited it or asked for it by hand. The count of
// refused log-ins that all of a camera's paths share is platform/HttpAuthentication.h's; this keeps what the user is
// told, and keeps the count across a restart and for the tile-update task, which runs in a process of its own. The
// settings hold the camera's id, a hash of its account and the count: never the password. UI thread only.

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "platform/LogInRefusals.h"

class NVTInfo;

namespace CredentialRefusals {

/// The camera's present credentials at the service of its address.
LogInRefusals::LogIn LogInOf(const NVTInfo& camera);
/// The camera has refused the credentials that it has now, and is not to be asked again; `sText` says so to the user.
void Note(const NVTInfo& camera, const QString& sText);
/// The text of the refusal while the camera's present credentials stand refused, else a null text.
QString Of(const NVTInfo& camera);
/// The same for a camera known by its id, the address that is asked and the credentials.
QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword);
/// The user has changed the camera, or asks for it again: it may be tried again.
void Forget(const QUuid& gID);
/// Forgets what was read from the settings, so that the next call reads them again, as at a start.
void Reload();

}  // namespace CredentialRefusals
