#pragma once

#include "cameras/NVTInfo.h"
#include "cameras/device/DeviceTime.h"
#include "onvif/schema/Imaging.h"
#include "platform/Async.h"

namespace onvif {
class ImagingPortClient;
}

/// The focus of one camera, through its imaging service or the commands of its maker. Shared-owned. Moves and stops
/// reach the camera in the order in which they were asked for, and quitting waits for them.
class Lens : public std::enable_shared_from_this<Lens> {
public:
    /// The camera must have its device model.
    Lens(std::shared_ptr<NVTInfo> ni, const QString& sProfileToken, ONVIFDeviceTime time);

    /// Learns which moves the camera offers; none is made before. False when it offers none.
    Task<bool> InitializeAsync();
    /// Until `StopMove`, or by one step where the camera knows no other way.
    Task<> MoveAsync(bool bFar);
    Task<> StopMove();
    Task<> SimpleFocusAsync();
    /// Back to automatic focus.
    Task<> ResetFocusAsync();

    bool bTechwinVarFocus() const { return _bTechwinVarFocus; }

private:
    Task<onvif::ImagingPortClient> ClientAsync() const;
    Task<> FocusMove(float fSpeed);
    Task<> SendMoveAsync(onvif::FocusMove move);
    /// The answer's text, or the failure's.
    Task<QString> GetAsync(QString sAddress) const;
    QString DeviceAddress(const char* scheme) const;

    const std::shared_ptr<NVTInfo> _ni;
    const ONVIFDeviceTime _time;
    std::optional<QString> _sVideoSourceToken;
    bool _bTechwin = false;
    bool _bTechwinVarFocus = false;
    bool _bVisionhitech = false;
    onvif::Nullable<onvif::MoveOptions20> _mo2;
    AsyncLock _order;
};
