#pragma once

#include <functional>
#include <optional>

#include "cameras/ViewModels.h"
#include "cameras/device/Clients.h"
#include "cameras/device/DeviceTime.h"
#include "pages/explore/explorer/ExploreItem.h"
#include "platform/Async.h"

/// Reads what a camera reports about itself, a section for each service and one request at a time. It changes
/// nothing. A request that fails leaves its item out.
///
/// Once `stop` is cancelled no further request is sent, and the running task ends with a cancellation. The caller
/// keeps the survey alive while it awaits.
class DeviceSurvey {
public:
    DeviceSurvey(std::shared_ptr<NVTInfo> ni, CancelToken stop, std::function<void(const QString&)> showStatus);

    /// Nothing when the device does not even tell its make and model.
    Task<std::optional<ExploreItem>> ReadDeviceAsync();
    Task<ExploreItem> ReadMediaAsync();
    /// Nothing for a camera without that service.
    Task<std::optional<ExploreItem>> ReadPTZAsync();
    /// Likewise. It covers the video sources that `ReadMediaAsync` found.
    Task<std::optional<ExploreItem>> ReadImagingAsync();

private:
    /// Precedes every request.
    void Step(const QString& sStatus) const;
    bool Offers(ServiceAddress address) const;
    template <typename Client>
    Task<Client> ConnectAsync(ServiceAddress address) const;
    /// Nothing when the device has not answered, which is not the same as a device without profiles.
    Task<std::optional<std::vector<onvif::Profile>>> ReadProfilesAsync() const;

    const std::shared_ptr<NVTInfo> _ni;
    const CancelToken _stop;
    const std::function<void(const QString&)> _showStatus;
    const ONVIFDeviceTime _odt;
    std::vector<onvif::VideoSource> _videoSources;
};
