#include "cameras/CredentialRefusals.h"

#include <map>
#include <optional>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/NVTInfo.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/LogInRefusals.h"

namespace CredentialRefusals {
namespace {

struct Refusal {
    LogInRefusals::LogIn login;
    QString sText;  // empty until a path has said why
    int iStored = 0;
};

struct Refusals {
    std::map<QUuid, Refusal> cameras;
    bool bLoaded = false;
};

QJsonObject Stored();
void Store();

Refusals& Known() {
    static Refusals refusals;
    if (refusals.bLoaded) return refusals;
    refusals.bLoaded = true;
    const QJsonObject stored = Stored();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QJsonObject entry = it->toObject();
        const LogInRefusals::LogIn login{entry["account"].toString().toLatin1(), entry["service"].toString()};
        const int iRefused = entry["refused"].toInt();
        const QUuid gID(it.key());
        if (gID.isNull() || login.IsEmpty() || login.sService.isEmpty() || iRefused <= 0) continue;
        refusals.cameras[gID] = {login, entry["text"].toString(), iRefused};
        LogInRefusals::AddUpTo(login, iRefused);
    }
    // A refusal counted on a stream's thread is stored at once, in case the program ends before it asks again.
    LogInRefusals::OnCounted([] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { Store(); }, Qt::QueuedConnection);
    });
    return refusals;
}

QJsonObject Stored() {
    return QJsonDocument::fromJson(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).toUtf8()).object();
}

void Write(const QJsonObject& stored) {
    Utility::SetSettingValue(Settings::sRefusedLogInsKey,
                             QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

/// Puts what has changed of the cameras that this process knows into the settings, and leaves the others' entries
/// as the app or the tile-update task wrote them.
void Store() {
    std::optional<QJsonObject> stored;  // read only when something has changed
    for (auto& [gID, refusal] : Known().cameras) {
        const int iRefused = LogInRefusals::RefusedOf(refusal.login.account);
        if (iRefused == refusal.iStored || gID.isNull()) continue;
        if (!stored) stored = Stored();
        refusal.iStored = iRefused;
        const QString sKey = gID.toString(QUuid::WithoutBraces);
        if (iRefused == 0) {
            stored->remove(sKey);
        } else {
            stored->insert(sKey, QJsonObject{{"account", QString::fromLatin1(refusal.login.account)},
                                             {"service", refusal.login.sService},
                                             {"refused", iRefused},
                                             {"text", refusal.sText}});
        }
    }
    if (stored) Write(*stored);
}

/// The camera's entry, which follows its present credentials.
Refusal& EntryOf(const QUuid& gID, const LogInRefusals::LogIn& login) {
    Refusal& refusal = Known().cameras[gID];
    if (refusal.login != login) refusal = {login, {}, -1};  // -1: what is stored for it is another account's
    return refusal;
}

/// A camera's address, which may come without a scheme, as a URL.
QUrl UrlOf(const QString& sAddress) {
    const QString sTrimmed = sAddress.trimmed();
    return QUrl(sTrimmed.contains("://") ? sTrimmed : "http://" + sTrimmed);
}

LogInRefusals::LogIn LogInOf(const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    return LogInRefusals::LogInOf(UrlOf(sAddress), sUserName, sPassword);
}

}  // namespace

LogInRefusals::LogIn LogInOf(const NVTInfo& camera) {
    return LogInOf(camera.sAddress, camera.sUserName, camera.sPassword);
}

void Note(const NVTInfo& camera, const QString& sText) {
    Refusal& refusal = EntryOf(camera.gID, LogInOf(camera));
    const bool bNew = !LogInRefusals::IsHeldBack(refusal.login) || refusal.sText != sText;
    refusal.sText = sText;
    LogInRefusals::Spend(refusal.login);
    if (!bNew) return;
    PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
    refusal.iStored = -1;
    Store();
}

QString Of(const NVTInfo& camera) {
    return Of(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
}

QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    Refusal& refusal = EntryOf(gID, LogInOf(sAddress, sUserName, sPassword));
    Store();  // what the camera's paths have counted since
    if (!LogInRefusals::IsHeldBack(refusal.login)) return {};
    return refusal.sText.isEmpty() ? XRUtils::GetString("the_camera_refused_the_user_name_or_password_")
                                   : refusal.sText;
}

void Forget(const QUuid& gID) {
    Refusals& known = Known();
    const auto it = known.cameras.find(gID);
    if (it == known.cameras.end()) return;
    LogInRefusals::Forget(it->second.login.account);
    known.cameras.erase(it);
    if (QJsonObject stored = Stored(); stored.contains(gID.toString(QUuid::WithoutBraces))) {
        stored.remove(gID.toString(QUuid::WithoutBraces));
        Write(stored);
    }
}

void Reload() {
    Known().cameras.clear();
    Known().bLoaded = false;
}

}  // namespace CredentialRefusals
