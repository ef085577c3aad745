#include "cameraview/viewing/PictureControls.h"

#include "cameras/NVTInfo.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "playback/MediaPlayer.h"

void PictureControls::SetImageStretch(Stretch stretch) {
    Guarded("Exception from ImageStretch:", [&] {
        emit stretchSet();
        Set(_stretch, stretch);
        const auto camera = _state->ni();
        if (!camera || (_state->si()->stretch == stretch && camera->stretch == stretch)) return;
        _state->si()->stretch = camera->stretch = stretch;
        _state->SaveStreamInfo();
    });
}

void PictureControls::buttonStretch_Click() {
    switch (_stretch) {
        case Stretch::Uniform: return SetImageStretch(Stretch::UniformToFill);
        case Stretch::UniformToFill: return SetImageStretch(Stretch::Fill);
        case Stretch::Fill: return SetImageStretch(Stretch::None);
        case Stretch::None: return SetImageStretch(Stretch::Uniform);
    }
    Utility::LogMessageJsonAsync("Unhandled ImageStretch: " + QString::number(static_cast<int>(_stretch)));
}

void PictureControls::btPausePlay_Click() {
    Guarded("Exception from btPausePlay_Click():", [&] { SetIsPausing(!_bIsPausing); });
}

void PictureControls::SetIsPausing(bool bPausing) {
    Set(_bIsPausing, bPausing);
    _state->bPause->bValue(bPausing);
    if (!_state->mpeVideo) return;
    if (bPausing) {
        _state->mpeVideo->Pause();
    } else {
        _state->mpeVideo->Play();
    }
}

QString PictureControls::sPausePlay() const {
    return XRUtils::GetString(_bIsPausing ? "play" : "pause");
}
