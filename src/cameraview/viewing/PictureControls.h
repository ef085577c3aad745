#pragma once

#include "cameraview/ViewPart.h"

/// Pausing a view's picture, and how it is stretched.
class PictureControls : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bIsPausing MEMBER _bIsPausing NOTIFY changed)
    Q_PROPERTY(QString sPausePlay READ sPausePlay NOTIFY changed)
    Q_PROPERTY(QString sPausePlayButtonSymbol READ sPausePlayButtonSymbol NOTIFY changed)
    Q_PROPERTY(Playback::Stretch ImageStretch READ ImageStretch NOTIFY changed)

public:
    using ViewPart::ViewPart;

    void OnCameraChanged() override { SetIsPausing(false); }
    void OnStreamStarted() override { SetImageStretch(_state->si()->stretch); }

    Stretch ImageStretch() const { return _stretch; }
    /// Also stores the mode, unless the stream record and the camera's both hold it.
    void SetImageStretch(Stretch stretch);

    Q_INVOKABLE void btPausePlay_Click();
    Q_INVOKABLE void buttonStretch_Click();

signals:
    /// A mode was set, even if it is the same.
    void stretchSet();

private:
    QString sPausePlay() const;
    QString sPausePlayButtonSymbol() const { return _bIsPausing ? "play_arrow" : "pause"; }
    void SetIsPausing(bool bPausing);

    bool _bIsPausing = false;
    Stretch _stretch = Stretch::Uniform;
};
