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
// told}. Earlier versions kept the count there too, under an unkeyed hash of host, user name and password, with
// "refused"; such an entry is taken over when its camera is first asked for, and then written in the new form.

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

void Note(const NVTInfo& camera, const QString& sText) {
    TakeOverEarlierEntry(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
    const LogInRefusals::LogIn login = LogInOf(camera);
    if (login.IsEmpty()) return;
    const QString sAccount = QString::fromLatin1(login.account);
    const QJsonObject entry = Stored()[camera.gID.toString(QUuid::WithoutBraces)].toObject();
    const bool bNew = !LogInRefusals::IsHeldBack(login) || entry["account"].toString() != sAccount ||
                      entry["text"].toString() != sText;
    // A path that gave up has had its refusals counted where it asked; the camera's own service stands refused
    // unless it has taken the credentials.
    if (!LogInRefusals::IsAccepted(login)) LogInRefusals::Spend(login);
    if (!bNew) return;
    PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
    Change(camera.gID, [&](QJsonObject& entries, const QString& sKey) {
        entries.insert(sKey, QJsonObject{{"account", sAccount}, {"text", sText}});
    });
}

QString Of(const NVTInfo& camera) {
    return Of(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
}

QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    TakeOverEarlierEntry(gID, sAddress, sUserName, sPassword);
    const LogInRefusals::LogIn login = LogInOf(sAddress, sUserName, sPassword);
    if (!LogInRefusals::IsHeldBack(login)) return {};
    const QJsonObject entry = Stored()[gID.toString(QUuid::WithoutBraces)].toObject();
    const QString sText =
        entry["account"].toString() == QString::fromLatin1(login.account) ? entry["text"].toString() : QString();
    return sText.isEmpty() ? XRUtils::GetString("the_camera_refused_the_user_name_or_password_") : sText;
}

void Forget(const NVTInfo& camera) {
    LogInRefusals::Forget(LogInOf(camera).account);
    Change(camera.gID, [](QJsonObject& entries, const QString& sKey) { entries.remove(sKey); });
}

void Drop(const QUuid& gID) {
    Change(gID, [](QJsonObject& entries, const QString& sKey) { entries.remove(sKey); });
}

}  // namespace CredentialRefusals
