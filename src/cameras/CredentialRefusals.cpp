#include "cameras/CredentialRefusals.h"

#include <map>

#include "cameras/NVTInfo.h"
#include "core/Log.h"

namespace CredentialRefusals {
namespace {

struct Refusal {
    QString sAddress;
    QString sUserName;
    QString sPassword;
    QString sText;

    bool Matches(const NVTInfo& camera) const {
        return camera.sAddress == sAddress && camera.sUserName == sUserName && camera.sPassword == sPassword;
    }
};

std::map<QUuid, Refusal>& Refusals() {
    static std::map<QUuid, Refusal> refusals;
    return refusals;
}

}  // namespace

void Note(const NVTInfo& camera, const QString& sText) {
    const bool bNew =
        Refusals()
            .insert_or_assign(camera.gID, Refusal{camera.sAddress, camera.sUserName, camera.sPassword, sText})
            .second;
    if (bNew) PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
}

QString Of(const NVTInfo& camera) {
    const auto it = Refusals().find(camera.gID);
    return it != Refusals().end() && it->second.Matches(camera) ? it->second.sText : QString();
}

void Forget(const QUuid& gID) {
    Refusals().erase(gID);
}

}  // namespace CredentialRefusals
