#pragma once

// The RTSP address of a media profile of an ONVIF camera, in the transport that the camera record names.

#include <memory>

#include <QDateTime>

#include "onvif/schema/Forward.h"
#include "onvif/soap/ONVIFClient.h"
#include "platform/Async.h"
#include "streaming/TransportProtocol.h"

class NVTInfo;

namespace IPCameraUtility {

/// The address, ready to open; empty when there is none or the camera's set-up is still pending. The device is asked
/// once for each profile and transport: the answer is kept in the settings. `sCallerName` is for error reports.
/// It is not asked after `cancel`, and each request may take `timeout`. Without an address, the device model's
/// `sUnanswered` tells what the requests met where the device gave no answer; a device that stays silent over its
/// clock is asked nothing more.
Task<QString> GetStreamingURL(std::shared_ptr<NVTInfo> nvtInfo, QString sProfileToken, QString sCallerName,
                              CancelToken cancel = {},
                              std::chrono::milliseconds timeout = onvif::ONVIFClient::kTimeout);

/// The transport that plays a camera record's `transportProtocol`.
TransportProtocol ConvertONVIFTTransportProtocolToDorvant(onvif::TransportProtocol protocol);
onvif::TransportProtocol ConvertDorvantTransportProtocolToONVIF(TransportProtocol protocol);

}  // namespace IPCameraUtility

namespace IPSecurity {

/// The address as the device tells it, not yet moved to the camera's host; null when it tells none. Asks the Media 2
/// service for one of its profiles, else or then the Media service, unless the Media 2 service stayed silent. Sets the
/// device model's `sError` and `sUnanswered`. Never throws. After `cancel`, nothing more is asked, nor sent that
/// still waits for its turn.
Task<QString> GetStreamingURL(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime, QString sProfileToken,
                              std::chrono::milliseconds timeout = onvif::ONVIFClient::kTimeout,
                              CancelToken cancel = {});

/// The same from the Media service alone. Throws without a device model.
Task<QString> GetStreamingURLFromMediaService(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime,
                                              QString sProfileToken,
                                              std::chrono::milliseconds timeout = onvif::ONVIFClient::kTimeout,
                                              CancelToken cancel = {});

}  // namespace IPSecurity
