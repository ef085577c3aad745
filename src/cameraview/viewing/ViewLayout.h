#pragma once

#include <QDeadlineTimer>
#include <QSizeF>

#include "cameraview/ViewPart.h"

/// What follows from a view's size and its place in the host's grid.
class ViewLayout : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bShowPTZFocusControls MEMBER _bShowPTZFocusControls NOTIFY changed)
    /// The least distance of the PTZ panel from the view's lower edge.
    Q_PROPERTY(double tPTZPanelMargin READ tPTZPanelMargin NOTIFY changed)
    Q_PROPERTY(double PresetsControlHeight MEMBER _dPresetsControlHeight NOTIFY changed)

public:
    using ViewPart::ViewPart;

    QSizeF Size() const { return _size; }

    /// `dRoomBelow` is the distance from the view's lower edge to the window's.
    Q_INVOKABLE void UserControlDeviceView_SizeChanged(QSizeF size, double dRoomBelow);
    Q_INVOKABLE void abbFullScreen_Click();
    Q_INVOKABLE void abbViewAll_Click();
    Q_INVOKABLE void gridVideo_DoubleTapped();

private:
    double tPTZPanelMargin() const { return _bIsBottomRow ? 60 : 0; }
    void ShowAlone(bool bAlone);

    QSizeF _size{0, 0};
    bool _bIsBottomRow = false;
    bool _bShowPTZFocusControls = true;
    double _dPresetsControlHeight = 100;
    QDeadlineTimer _nextSizeLog;
};
