#pragma once

#include <QTimer>

#include "cameraview/ViewPart.h"

/// The facts about camera and stream that a host can lay over a view. They are gathered only while they show.
class VideoInformation : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bShowVideoInfo READ bShowVideoInfo NOTIFY changed)
    Q_PROPERTY(QString sVideoInfo MEMBER _sVideoInfo NOTIFY changed)

public:
    explicit VideoInformation(std::shared_ptr<ViewState> state);

    void OnCameraChanged() override { ShowWaiting(); }

    bool bShowVideoInfo() const { return _bShowVideoInfo; }
    void SetShowVideoInfo(bool bShow);

    /// The host's lines, which come last.
    QString sMemoryStatus;

private:
    void ShowWaiting();
    void ShowVideoInfo();

    QTimer _timer;
    bool _bShowVideoInfo = false;
    QString _sVideoInfo;
};
