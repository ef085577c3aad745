#include "cameraview/viewing/ControlLayer.h"

#include <QInputDevice>

#include "platform/Async.h"

namespace {

constexpr auto kOverPanelTime = 60s;
constexpr auto kLinger = 300ms;

bool HasTouchScreen() {
    return std::ranges::any_of(QInputDevice::devices(), [](const QInputDevice* device) {
        return device->type() == QInputDevice::DeviceType::TouchScreen;
    });
}

}  // namespace

ControlLayer::ControlLayer() {
    _timer.setSingleShot(true);
    _timer.callOnTimeout(this, &ControlLayer::Update);
}

void ControlLayer::ShowFor(std::chrono::milliseconds duration) {
    _dtControlLayerDisplayTime.setRemainingTime(duration);
    Update();
}

void ControlLayer::Expire() {
    _dtControlLayerDisplayTime = {};
    _timer.start(kLinger);
}

void ControlLayer::Hide() {
    _dtControlLayerDisplayTime = {};
    if (_pins.isEmpty()) Display(false);
}

void ControlLayer::SetPinned(const void* by, bool bPinned) {
    if (bPinned) {
        _pins.insert(by);
        Update();
    } else if (_pins.remove(by)) {
        _timer.start(kLinger);
    }
}

void ControlLayer::SetWaiting(bool bWaiting) {
    if (std::exchange(_bWaiting, bWaiting) != bWaiting) Update();
}

void ControlLayer::LayoutRoot_PointerMoved() {
    ShowFor(_bOverPanel ? kOverPanelTime : tsControlDisplay);
}

void ControlLayer::LayoutRoot_PointerExited() {
    _bOverPanel = false;
    if (!HasTouchScreen()) Expire();
}

void ControlLayer::StackPanel_PointerEntered() {
    _bOverPanel = true;
    ShowFor(kOverPanelTime);
}

void ControlLayer::StackPanel_PointerExited() {
    _bOverPanel = false;
    Expire();
}

void ControlLayer::Update() {
    const bool bTimeLeft = !_dtControlLayerDisplayTime.hasExpired();
    if (bTimeLeft) _timer.start(static_cast<int>(_dtControlLayerDisplayTime.remainingTime()) + 1);
    Display(bTimeLeft || !_pins.isEmpty() || (_bWaiting && _bIsDisplayingControl));
}

void ControlLayer::Display(bool bDisplay) {
    if (!bDisplay) _bOverPanel = false;
    Set(_bIsDisplayingControl, bDisplay);
}
