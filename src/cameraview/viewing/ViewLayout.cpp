#include "cameraview/viewing/ViewLayout.h"

#include "cameraview/IUserConrolDeviceView.h"
#include "controls/Commands.h"
#include "core/Reports.h"

namespace {

constexpr QSizeF kLeastSizeForPanels(400, 300);
constexpr double kBottomRowDistance = 20;
constexpr double kPresetsShareOfHeight = 0.75;

}  // namespace

void ViewLayout::UserControlDeviceView_SizeChanged(QSizeF size, double dRoomBelow) {
    _size = size;
    Set(_bIsBottomRow, dRoomBelow < kBottomRowDistance);
    Set(_dPresetsControlHeight, size.height() * kPresetsShareOfHeight);
    Set(_bShowPTZFocusControls,
        size.width() >= kLeastSizeForPanels.width() && size.height() >= kLeastSizeForPanels.height());

    if (!_nextSizeLog.hasExpired()) return;
    _nextSizeLog.setRemainingTime(1s);
    PCLUtility::AddLog(QString("Window size changed. Streaming window resolution: %1x%2 bShowPTZFocusControls: %3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(_bShowPTZFocusControls ? "True" : "False"));
}

void ViewLayout::abbFullScreen_Click() {
    try {
        ShowAlone(true);
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from abbFullScreen_Click():", ex);
    }
}

void ViewLayout::abbViewAll_Click() {
    Guarded("Exception from abbViewAll_Click():", [&] { ShowAlone(false); });
}

void ViewLayout::gridVideo_DoubleTapped() {
    if (!_state->bMultiView()) return;
    if (_state->bFullScreen()) {
        abbViewAll_Click();
    } else {
        abbFullScreen_Click();
    }
}

void ViewLayout::ShowAlone(bool bAlone) {
    const auto host = _state->iucdvParent.lock();
    if (!host) throw Error(ErrorKind::InvalidArgument, "The view has no host.");
    host->ShowCellAlone(_state->iRow, _state->iColumn, bAlone);
    host->SetFullScree(bAlone);
    _state->SetFullScreen(bAlone);
}
