#include "cameraview/viewing/SoundControls.h"

#include "cameras/NVTInfo.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "playback/MediaPlayer.h"

void SoundControls::OnReset() {
    if (std::exchange(_bRestored, false) && _state->ni()) _state->ni()->fAudioVolume = _fVolume;
}

void SoundControls::Restore() {
    SetIsMuted(_state->si()->bMuted);
    const float fStored = _state->ni()->fAudioVolume;
    if (!std::exchange(_bRestored, true) && !_bIsMuted) SetVolume(fStored > 0 ? fStored : 1);
}

void SoundControls::SetIsMuted(bool bMuted) {
    ApplyMuted(bMuted, bMuted ? 0.f : 1.f);
}

void SoundControls::ApplyMuted(bool bMuted, float fVolume) {
    Guarded("Exception from bIsMuted.", [&] {
        if (Set(_bIsMuted, bMuted)) {
            if (const auto camera = _state->ni(); camera && !_state->iucdvParent.expired()) {
                camera->bIsMuted = _state->si()->bMuted = bMuted;
                _state->SaveStreamInfo();
            }
            Set(_fVolume, fVolume);
        }
        if (const auto& player = _state->mpeAudio) {
            SetAudioMuteState();
            if (bMuted) {
                player->Pause();
            } else {
                player->Play();
            }
        }
        PCLUtility::AddLog(QString("Muted: %1 for %2").arg(bMuted ? "True" : "False", _state->sDeviceName()));
    });
}

void SoundControls::SetVolume(float fVolume) {
    // The slider unmutes at the volume it was moved to.
    if (Set(_fVolume, std::clamp(fVolume, 0.f, 1.f))) ApplyMuted(_fVolume == 0, _fVolume);
}

void SoundControls::SetAudioMuteState() const {
    if (!_state->mpeAudio) return;
    _state->mpeAudio->SetVolume(_fVolume);
    _state->mpeAudio->SetIsMuted(_bIsMuted);
}

QString SoundControls::sAudioLabel() const {
    return XRUtils::GetString(_bIsMuted ? "sound" : "mute");
}
