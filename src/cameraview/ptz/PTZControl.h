#pragma once

#include "cameras/NVTInfo.h"
#include "cameras/device/DeviceTime.h"
#include "cameraview/ViewPart.h"
#include "cameraview/ptz/DigitalTransform.h"
#include "onvif/schema/PTZ.h"

class ViewLayout;

/// Pan, tilt and zoom by buttons, keys, wheel and gestures: of the camera's head where it has one, else of the
/// picture. A positive pan looks left, a positive tilt up, and a ratio above 1 zooms in.
class PTZControl : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(double dScale READ Scale NOTIFY transformChanged)
    Q_PROPERTY(QPointF translation READ Translation NOTIFY transformChanged)

public:
    PTZControl(std::shared_ptr<ViewState> state, const ViewLayout& layout)
        : ViewPart(std::move(state)), _layout(layout) {}

    void OnReset() override { StopPTZ(); }
    void OnCameraChanged() override;
    void OnStreamStarted() override;
    void OnStretchChanged() override { ResetDigitalPTZ(); }

    /// Moves until `StopPTZ`.
    Q_INVOKABLE void StartPTZ(double dPan, double dTilt, double dZoomRatio);
    /// Also for a press that was cancelled.
    Q_INVOKABLE void StopPTZ();
    Q_INVOKABLE void ZoomReset_Click();
    /// An arrow key steps by `dStep` of the view; plus and minus zoom.
    Q_INVOKABLE void KeyUp(int iKey, double dStep);
    Q_INVOKABLE void LayoutRoot_PointerWheelChanged(int iDelta);
    /// A gesture moves the picture as it goes, and a camera when it has ended.
    Q_INVOKABLE void gridVideo_ManipulationDelta(QPointF translation, double dScale);
    Q_INVOKABLE void gridVideo_ManipulationCompleted(QPointF translation, double dScale);

    void ResetDigitalPTZ() {
        Change([](DigitalTransform& transform) { transform = {}; });
    }

    /// The camera's clock, which is read once for each camera.
    const ONVIFDeviceTime& DeviceTime() const { return _deviceTime; }

signals:
    void transformChanged();
    /// The camera has a head, whose presets can be read now.
    void headFound();

private:
    using Options = onvif::Nullable<onvif::PTZConfigurationOptions>;
    using Move = std::function<Task<>(std::shared_ptr<NVTInfo>, QString sProfileToken, QDateTime dtDevice, Options)>;

    double Scale() const { return _transform.dScale; }
    QPointF Translation() const { return _transform.translation; }
    bool bIsONVIFPTZ() const;
    bool IsOptical() const { return bIsONVIFPTZ() && !_state->ni()->bForcedDigitalPTZ; }
    bool AreGesturesOn() const;

    Task<> SetUpAsync();
    void PanTilt(double dPan, double dTilt);
    void Zoom(double dScale);
    /// Sends the move once the camera's time is known, unless the view has gone on to another camera by then.
    Task<> MoveAsync(Move move);
    Task<> HoldDigitalAsync(double dPan, double dTilt, double dZoomRatio);
    void Change(const std::function<void(DigitalTransform&)>& change);

    const ViewLayout& _layout;  // asked only while the view is alive
    DigitalTransform _transform;
    ONVIFDeviceTime _deviceTime{{}};
    Options _ptzConfiurationOptions;
    /// One for each press.
    std::shared_ptr<AtomicBool> _bPTZActive = std::make_shared<AtomicBool>(false);
};
