#pragma once

// Cameras that have refused their credentials. Cameras lock an account after a few failed log-ins, so nothing asks
// such a camera again with the same credentials until the user has edited it or asked for it by hand. Whether a
// camera stands refused follows the service of its address in platform/logins/LogInRefusals.h, which every path of
// every process of the profile counts in: a camera whose service has accepted its credentials is not held back by
// refusals elsewhere. This keeps what the user is told of each camera. The settings hold the camera's id, the keyed
// hash of its credentials and the text: never the password. UI thread only.

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "platform/logins/LogInRefusals.h"

class NVTInfo;

namespace CredentialRefusals {

/// The camera's present credentials at the service of its address.
LogInRefusals::LogIn LogInOf(const NVTInfo& camera);
/// Its present credentials at each service that its paths take, as far as the record tells: its address, its
/// streams (the addresses found for them, the port that overrides theirs, an RTSP tunnel's HTTP server), its
/// snapshots, its talk-back and its ONVIF services. Empty without a user name.
QList<LogInRefusals::LogIn> LogInsOf(const NVTInfo& camera);
/// A path of the camera has been refused the credentials that it has now, as the count has counted; `sText` says so
/// to the user. This counts nothing: the path has asked the count and told it each refusal. `sService` is the service
/// of that path ("rtsp://host:554"), where that is not the service of the camera's address, such as the stream of an
/// ONVIF camera whose SOAP service has accepted. With `bGaveUp` the path sent the refused credentials once and gave
/// up, before their account had its refusals: the camera then stands refused by the note itself, until the user asks.
void Note(const NVTInfo& camera, const QString& sText, const QString& sService = {}, bool bGaveUp = false);
/// The text of the refusal while the camera's present credentials stand refused, at the service of its address or at
/// the one noted with them, else a null text.
QString Of(const NVTInfo& camera);
/// Why the camera's present credentials are held back, as `Of` tells it: `Hold::Unanswered` where log-ins with them
/// got no answer, which the count lets go again after a while by itself.
LogInRefusals::Hold HoldOf(const NVTInfo& camera);
/// The same, also while a path of the camera's own that its address does not tell, such as its snapshots' at another
/// port, stands refused: what a tile goes by, whose snapshots may come from such a path.
QString OfSomePath(const NVTInfo& camera);
/// The same for a camera known by its id, its address and the credentials.
QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword);
/// The user has changed the camera's address or credentials, or asks for it again: its present credentials may be
/// tried again at the services of its own paths (`LogInsOf`, the service noted with its refusal, and `used`, where
/// a caller has seen its paths go). Other cameras keep their counts, also those behind the same host at other ports.
void Forget(const NVTInfo& camera, const QList<QUrl>& used = {});
/// The camera has been deleted: what the settings keep of it goes too. The count stays with its device.
void Drop(const QUuid& gID);

}  // namespace CredentialRefusals
