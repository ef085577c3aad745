#pragma once

#include "cameraview/ViewPart.h"
#include "cameraview/audio/OutgoingAudio.h"

/// The talk button: the user is heard at the camera for as long as it is held.
class TalkControl : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bTalkable MEMBER _bTalkable NOTIFY changed)
    Q_PROPERTY(bool bTalk MEMBER _bTalk NOTIFY changed)

public:
    using ViewPart::ViewPart;

    /// Whether the user reaches the camera by HTTPS, and so wants its password protected.
    static bool IsSecure(const NVTInfo& camera);
    /// Where a camera of this make and kind takes sound, on HTTPS when the camera is reached so; empty when that is
    /// not known.
    static QString DefaultTalkAddress(const NVTInfo& camera);

    void OnReset() override { EndTalk(); }
    void OnCameraChanged() override { Set(_bTalkable, false); }
    void OnSetupStarted() override;

    Q_INVOKABLE void BtTalk_PointerPressed();
    /// Also for a press that was cancelled.
    Q_INVOKABLE void BtTalk_PointerReleased();

private:
    void EndTalk();

    bool _bTalkable = false;
    bool _bTalk = false;
    std::unique_ptr<OutgoingAudio> _outgoingAudio;
};
