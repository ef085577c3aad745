/*
 * Runs the hold-to-talk button. Setup fills in a default talk address if the camera has none, and
 * that address decides whether the button is offered. A press creates the OutgoingAudio and pins
 * the control layer, and a release or reset destroys it and unpins the layer.
 */
#include "cameraview/audio/TalkControl.h"

#include "cameras/ONVIFDevice.h"
#include "cameraview/WebAuthority.h"
#include "core/Reports.h"
#include "core/Shell.h"
#include "platform/Microphone.h"

bool TalkControl::IsSecure(const NVTInfo& camera) {
    // An address without a scheme, such as a bare host, counts as not secure.
    return QUrl(camera.sAddress.trimmed()).scheme() == "https";
}

QString TalkControl::DefaultTalkAddress(const NVTInfo& camera) {
    static const QHash<QString, QString> pathsByMake{
        {"axis", "/axis-cgi/audio/transmit.cgi"},
        {"amcrest", "/cgi-bin/audio.cgi?action=postAudio&httptype=singlepart&channel=1"},
        {"panasonic", "/cgi-bin/audio"},
    };
    const QString sPath = camera.mvtTye == NVTType::QUARNEL ? "/talk" : pathsByMake.value(camera.sMake.toLower());
    // Leaves before WebAuthorityOf, which can throw, when there is no path to add.
    if (sPath.isEmpty() || camera.mvtTye == NVTType::LEGACY) return {};
    return (IsSecure(camera) ? "https://" : "http://") + WebAuthorityOf(camera) + sPath;
}

void TalkControl::OnSetupStarted() {
    const auto camera = _state->ni();
    if (!camera || !camera->bActive) return;
    try {
        // An address that is already set is kept.
        if (camera->sUriAudioOutput.isEmpty()) camera->sUriAudioOutput = DefaultTalkAddress(*camera);
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);  // the stream fails on the same address, and tells the user
    }
    Set(_bTalkable, !camera->sUriAudioOutput.isEmpty());
}

void TalkControl::BtTalk_PointerPressed() {
    Guarded("Exception from BtTalk_PointerPressed():", [this] {
        // A press may come without a release of the one before, so any earlier talk ends first.
        EndTalk();
        _state->controlLayer->ShowFor(60s);
        const auto camera = _state->ni();
        if (!camera || camera->sUriAudioOutput.isEmpty()) return;
        if (!Microphone::IsAvailable()) {
            Utility::ShowToast("Ougoing Audio", "No microphone was found.");
            return;
        }
        Set(_bTalk, true);
        _state->controlLayer->SetPinned(this, true);
        _outgoingAudio = std::make_unique<OutgoingAudio>(
            camera->sUriAudioOutput, camera->onvifDevice ? camera->onvifDevice->sMake : QString(), camera->sUserName,
            camera->sPassword, OutgoingAudio::AudioDataSentCallback(), IsSecure(*camera));
    });
}

void TalkControl::BtTalk_PointerReleased() {
    Guarded("Exception by abtbTalk_PointerReleased():", [this] {
        _state->controlLayer->Expire();
        EndTalk();
    });
}

void TalkControl::EndTalk() {
    // Destroying the talk stops the microphone. This may run with no talk open: the layer is
    // unpinned only if the flag really changed.
    _outgoingAudio.reset();
    if (Set(_bTalk, false)) _state->controlLayer->SetPinned(this, false);
}
