#pragma once

#include "cameraview/ViewPart.h"

/// A view's sound. Muted and a volume of 0 are the same thing; the sound button unmutes at the full volume, the
/// slider at the volume it is moved to.
class SoundControls : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bIsMuted READ bIsMuted NOTIFY changed)
    Q_PROPERTY(float fVolume READ fVolume WRITE SetVolume NOTIFY changed)
    Q_PROPERTY(QString sAudioLabel READ sAudioLabel NOTIFY changed)
    Q_PROPERTY(QString sAudioButtonGlyph READ sAudioButtonGlyph NOTIFY changed)

public:
    using ViewPart::ViewPart;

    void OnReset() override;
    void OnStreamStarting() override { SetAudioMuteState(); }

    /// Takes the muted state from the stream record and, at a camera's first set-up, the volume from its record.
    void Restore();

    bool bIsMuted() const { return _bIsMuted; }
    void SetIsMuted(bool bMuted);
    /// From 0 to 1.
    float fVolume() const { return _fVolume; }
    void SetVolume(float fVolume);

    Q_INVOKABLE void abbAudio_Click() { SetIsMuted(!_bIsMuted); }

private:
    QString sAudioLabel() const;
    QString sAudioButtonGlyph() const { return _bIsMuted ? "volume_off" : "volume_up"; }
    void SetAudioMuteState() const;
    /// Sets the muted state and, when that changes, the volume.
    void ApplyMuted(bool bMuted, float fVolume);

    bool _bIsMuted = true;
    float _fVolume = 0;
    bool _bRestored = false;  // else the volume is still that of another camera
};
