#include "cameras/CredentialRefusals.h"

#include <map>

#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/NVTInfo.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/HttpAuthentication.h"

namespace CredentialRefusals {
namespace {

struct Refusal {
    QByteArray account;
    QString sText;  // null until a path has said why
    bool bStored = false;
};

struct Refusals {
    std::map<QUuid, Refusal> cameras;
    bool bLoaded = false;
};

Refusals& Known() {
    static Refusals refusals;
    if (!refusals.bLoaded) {
        refusals.bLoaded = true;
        const QJsonObject stored =
            QJsonDocument::fromJson(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).toUtf8())
                .object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const QJsonObject entry = it->toObject();
            const QByteArray account = entry["account"].toString().toLatin1();
            const QUuid gID(it.key());
            if (gID.isNull() || account.isEmpty()) continue;
            refusals.cameras[gID] = {account, entry["text"].toString(), true};
            LogInRefusals::Spend(account);
        }
    }
    return refusals;
}

void Store() {
    QJsonObject stored;
    for (auto& [gID, refusal] : Known().cameras) {
        if (!LogInRefusals::IsSpent(refusal.account)) continue;
        refusal.bStored = true;
        stored[gID.toString(QUuid::WithoutBraces)] =
            QJsonObject{{"account", QString::fromLatin1(refusal.account)}, {"text", refusal.sText}};
    }
    Utility::SetSettingValue(Settings::sRefusedLogInsKey,
                             QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

/// The camera's entry, which follows its present credentials.
Refusal& EntryOf(const NVTInfo& camera) {
    Refusal& refusal = Known().cameras[camera.gID];
    if (const QByteArray account = AccountOf(camera); refusal.account != account) refusal = {account, {}, false};
    return refusal;
}

}  // namespace

QByteArray AccountOf(const NVTInfo& camera) {
    return LogInRefusals::AccountOf(camera.sAddress, camera.sUserName, camera.sPassword);
}

void Note(const NVTInfo& camera, const QString& sText) {
    Refusal& refusal = EntryOf(camera);
    const bool bNew = !LogInRefusals::IsSpent(refusal.account) || refusal.sText != sText;
    refusal.sText = sText;
    LogInRefusals::Spend(refusal.account);
    if (bNew) {
        PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
        Store();
    }
}

QString Of(const NVTInfo& camera) {
    Refusal& refusal = EntryOf(camera);
    if (!LogInRefusals::IsSpent(refusal.account)) return {};
    if (!refusal.bStored) Store();  // spent by one of the camera's paths on its own thread
    return refusal.sText.isNull() ? XRUtils::GetString("the_camera_refused_the_user_name_or_password_") : refusal.sText;
}

void Forget(const QUuid& gID) {
    Refusals& known = Known();
    const auto it = known.cameras.find(gID);
    if (it == known.cameras.end()) return;
    LogInRefusals::Forget(it->second.account);
    const bool bStored = it->second.bStored;
    known.cameras.erase(it);
    if (bStored) Store();
}

void Reload() {
    Known().cameras.clear();
    Known().bLoaded = false;
}

}  // namespace CredentialRefusals
