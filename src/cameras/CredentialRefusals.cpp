#include "cameras/CredentialRefusals.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/NVTInfo.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace CredentialRefusals {
namespace {

// The settings hold an object by camera id: {"account": the keyed hash of the credentials, "text": what the user is
// told, and "service" where the path that gave up is another service than that of the camera's address}. Earlier
// versions kept the count there too, under an unkeyed hash of host, user name and password, with "refused"; such an
// entry is taken over when its camera is first asked for, and then written in the new form.

QJsonObject Stored() {
    return QJsonDocument::fromJson(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).toUtf8()).object();
}

/// Changes the camera's entry as the settings hold it now. The app's windows and the tile-update task change the
/// entries of their cameras at once, so each change is made under a lock of their own.
void Change(const QUuid& gID, const std::function<void(QJsonObject& entries, const QString& sKey)>& change) {
    try {
        const FileLock lock(Folders::Config() + "/credential-refusals.lock");
        QJsonObject stored = Stored();
        const QJsonObject before = stored;
        change(stored, gID.toString(QUuid::WithoutBraces));
        if (stored == before) return;
        Utility::SetSettingValue(Settings::sRefusedLogInsKey,
                                 QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

/// A camera's address, which may come without a scheme, as a URL.
QUrl UrlOf(const QString& sAddress) {
    const QString sTrimmed = sAddress.trimmed();
    return QUrl(sTrimmed.contains("://") ? sTrimmed : "http://" + sTrimmed);
}

LogInRefusals::LogIn LogInOf(const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    return LogInRefusals::LogInOf(UrlOf(sAddress), sUserName, sPassword);
}

/// The key under which earlier versions counted the refusals of these credentials.
QString EarlierAccountOf(const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    const QString sTrimmed = sAddress.trimmed();
    const QString sHost = UrlOf(sAddress).host();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            ((sHost.isEmpty() ? sTrimmed : sHost).toLower() + '\n' + sUserName + '\n' + sPassword).toUtf8(),
            QCryptographicHash::Sha256)
            .toHex());
}

/// The camera's present credentials at the service noted in its entry, if that is another one than its address's.
LogInRefusals::LogIn NotedLogInOf(const QJsonObject& entry, const QString& sUserName, const QString& sPassword) {
    const QString sService = entry["service"].toString();
    if (sService.isEmpty()) return {};
    return LogInRefusals::LogInOf(QUrl(sService), sUserName, sPassword);
}

/// Takes over what an earlier version counted for the camera: its refusals go to the service of its address, where
/// they were made with the credentials that it still has; an entry of other credentials is dropped.
void TakeOverEarlierEntry(const QUuid& gID, const QString& sAddress, const QString& sUserName,
                          const QString& sPassword) {
    if (!Stored()[gID.toString(QUuid::WithoutBraces)].toObject().contains("refused")) return;
    Change(gID, [&](QJsonObject& entries, const QString& sKey) {
        const QJsonObject earlier = entries[sKey].toObject();
        if (!earlier.contains("refused")) return;  // taken over meanwhile
        const LogInRefusals::LogIn login = LogInOf(sAddress, sUserName, sPassword);
        if (earlier["account"].toString() != EarlierAccountOf(sAddress, sUserName, sPassword) || login.IsEmpty()) {
            entries.remove(sKey);
            return;
        }
        LogInRefusals::AddUpTo(login, earlier["refused"].toInt());
        entries.insert(sKey, QJsonObject{{"account", QString::fromLatin1(login.account)}, {"text", earlier["text"]}});
    });
}

}  // namespace

LogInRefusals::LogIn LogInOf(const NVTInfo& camera) {
    return LogInOf(camera.sAddress, camera.sUserName, camera.sPassword);
}

void Note(const NVTInfo& camera, const QString& sText, const QString& sService) {
    TakeOverEarlierEntry(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
    const LogInRefusals::LogIn login = LogInOf(camera);
    if (login.IsEmpty()) return;
    QJsonObject noted{{"account", QString::fromLatin1(login.account)}, {"text", sText}};
    if (!sService.isEmpty() && LogInRefusals::ServiceOf(QUrl(sService)) != login.sService) {
        noted.insert("service", LogInRefusals::ServiceOf(QUrl(sService)));
    }
    // A path that gave up has had its refusals counted where it asked; that service stands refused unless it has
    // taken the credentials.
    const LogInRefusals::LogIn refused =
        noted.contains("service") ? NotedLogInOf(noted, camera.sUserName, camera.sPassword) : login;
    const bool bNew =
        !LogInRefusals::IsHeldBack(refused) || Stored()[camera.gID.toString(QUuid::WithoutBraces)].toObject() != noted;
    if (!LogInRefusals::IsAccepted(refused)) LogInRefusals::Spend(refused);
    if (!bNew) return;
    PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
    Change(camera.gID, [&](QJsonObject& entries, const QString& sKey) { entries.insert(sKey, noted); });
}

QString Of(const NVTInfo& camera) {
    return Of(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
}

QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    TakeOverEarlierEntry(gID, sAddress, sUserName, sPassword);
    const LogInRefusals::LogIn login = LogInOf(sAddress, sUserName, sPassword);
    if (login.IsEmpty()) return {};
    const QJsonObject entry = Stored()[gID.toString(QUuid::WithoutBraces)].toObject();
    const bool bNoted = entry["account"].toString() == QString::fromLatin1(login.account);
    if (!LogInRefusals::IsHeldBack(login)) {
        // Its address has taken the credentials, but the path that gave up with them may still be held back.
        if (!bNoted || !LogInRefusals::IsHeldBack(NotedLogInOf(entry, sUserName, sPassword))) return {};
    }
    const QString sText = bNoted ? entry["text"].toString() : QString();
    return sText.isEmpty() ? XRUtils::GetString("the_camera_refused_the_user_name_or_password_") : sText;
}

void Forget(const NVTInfo& camera) {
    const QByteArray account = LogInOf(camera).account;
    LogInRefusals::Forget(account);
    // A noted service on another host counts the present credentials under an account of that host.
    const QJsonObject entry = Stored()[camera.gID.toString(QUuid::WithoutBraces)].toObject();
    if (const auto noted = NotedLogInOf(entry, camera.sUserName, camera.sPassword);
        !noted.IsEmpty() && noted.account != account) {
        LogInRefusals::Forget(noted.account);
    }
    Change(camera.gID, [](QJsonObject& entries, const QString& sKey) { entries.remove(sKey); });
}

void Drop(const QUuid& gID) {
    Change(gID, [](QJsonObject& entries, const QString& sKey) { entries.remove(sKey); });
}

}  // namespace CredentialRefusals
