#include "cameras/streams/StreamingAddress.h"

#include "cameras/device/Clients.h"
#include "cameras/device/DeviceTime.h"
#include "cameras/list/StoredSecrets.h"
#include "cameras/setup/DeviceSetup.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "onvif/clients/Media2Client.h"
#include "onvif/clients/MediaClient.h"

namespace IPSecurity {
namespace {

QString Accept(ONVIFDevice& d, onvif::TransportProtocol protocol, const QString& sUri) {
    d.sError = "";
    // Only the HTTP tunnel shares the port of the device's services.
    return protocol == onvif::TransportProtocol::HTTP ? d.CheckPortOverwriting(sUri) : sUri;
}

/// What the Media 2 service told.
struct Told {
    QString sUri;
    /// Whether the Media service is to be asked: the device told none, but neither refused the credentials, which it
    /// would refuse the same, nor stayed silent, as it would most likely stay.
    bool bAskMedia = false;
};

Task<Told> GetStreamingURLFromMedia2Service(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime,
                                            QString sProfileToken, std::chrono::milliseconds timeout,
                                            CancelToken cancel) {
    const QString sRetrieving = "Retrieving streaming URL from Media 2 Service ";
    try {
        const auto d = RequireDevice(ni);
        auto client = MakeClient<onvif::Media2Client>(ni, &ONVIFDevice::sMedia2ServiceXAddr, dtONVIFDevicetime);
        client.SetTimeout(timeout);
        client.SetCancel(cancel);
        const auto answer = co_await client.GetStreamUriAsync(ni->sTransportProtocolM2(), sProfileToken);
        if (answer && !answer->Uri.isEmpty()) {
            PCLUtility::AddLog(sRetrieving + "returned. Uri: " + answer->Uri);
            co_return Told{Accept(*d, ni->transportProtocol, answer->Uri)};
        }
        if (client.IsRefused()) {
            PCLUtility::AddLog(sRetrieving + "failed: the credentials were refused.");
            d->sError = CredentialsRefusedText();
            co_return {};
        }
        d->sUnanswered = client.sUnanswered();
        if (client.HasTimedOut()) {
            PCLUtility::AddLog(sRetrieving + "failed: " + d->sUnanswered);
            d->sError = d->sUnanswered;
            co_return {};
        }
        PCLUtility::AddLog(sRetrieving + "failed. Trying Media Service....");
    } catch (const std::exception& ex) {
        PCLUtility::AddLog(sRetrieving + "failed with exception: " + MessageOf(ex) + NL + " Trying Media Service....");
    }
    co_return Told{.bAskMedia = true};
}

}  // namespace

Task<QString> GetStreamingURL(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime, QString sProfileToken,
                              std::chrono::milliseconds timeout, CancelToken cancel) {
    if (!ni || !ni->onvifDevice) {
        PCLUtility::AddLog("onvifDevice is null for GetStreamingURL();");
        co_return {};
    }
    try {
        const DeviceClock clock(dtONVIFDevicetime);
        ni->onvifDevice->sUnanswered.clear();
        if (ni->onvifDevice->GetMediaProfile(sProfileToken)) {
            ni->onvifDevice->sError = "";
            const Told told =
                co_await GetStreamingURLFromMedia2Service(ni, clock.Now(), sProfileToken, timeout, cancel);
            if (!told.bAskMedia || cancel.IsCancelled()) co_return told.sUri;
        }
        co_return co_await GetStreamingURLFromMediaService(ni, clock.Now(), sProfileToken, timeout, cancel);
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in GetStreamingURL():", ex);
        co_return {};
    }
}

Task<QString> GetStreamingURLFromMediaService(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime,
                                              QString sProfileToken, std::chrono::milliseconds timeout,
                                              CancelToken cancel) {
    const auto d = RequireDevice(ni);
    try {
        onvif::StreamSetup setup;
        setup.Stream = onvif::StreamType::RTPUnicast;
        setup.Transport.emplace().Protocol = ni->transportProtocol;
        auto client = MakeClient<onvif::MediaClient>(ni, &ONVIFDevice::sMediaServiceXAddr, dtONVIFDevicetime);
        client.SetTimeout(timeout);
        client.SetCancel(cancel);
        if (const auto answer = co_await client.GetStreamUriAsync(setup, sProfileToken)) {
            d->sUnanswered.clear();
            co_return Accept(*d, setup.Transport->Protocol, answer->Uri);
        }
        d->sUnanswered = client.sUnanswered();
        d->sError = client.IsRefused()          ? CredentialsRefusedText()
                    : !d->sUnanswered.isEmpty() ? d->sUnanswered
                                                : QString("No streaming URI");
    } catch (const std::exception& ex) {
        d->sError = "Retrieving streaming URI failed with error: " + MessageOf(ex);
    }
    co_return {};
}

}  // namespace IPSecurity

namespace IPCameraUtility {

Task<QString> GetStreamingURL(std::shared_ptr<NVTInfo> nvtInfo, QString sProfileToken, QString sCallerName,
                              CancelToken cancel, std::chrono::milliseconds timeout) {
    // What an earlier asking met is no account of this one, which may ask nothing.
    if (nvtInfo->onvifDevice) nvtInfo->onvifDevice->sUnanswered.clear();
    if (nvtInfo->bONVIFInfoPending) {
        Utility::LogMessageJsonAsync("GetStreamingURL() is called while ONVIF setup pending");
        co_return {};
    }
    if (sProfileToken.isEmpty()) {
        Utility::LogMessageJsonAsync("profile is null in  GetStreamingURL().  from caller:" + sCallerName);
        co_return {};
    }

    const auto sTransport = onvif::ToString(nvtInfo->transportProtocol);
    const auto sKey = Settings::StreamingURLKey(nvtInfo->sID(), sProfileToken, sTransport);
    const auto sCached = StoredSecrets::OpenSecret(Utility::GetOrSetDefaultSettingValue(sKey, QString("")));
    if (!sCached.isEmpty()) co_return sCached;

    // A copy, so that an edit meanwhile cannot put the address of another transport under this key; its device
    // model too, so that an answer that comes after the caller has stopped waiting changes nothing of the caller's.
    const auto camera = std::make_shared<NVTInfo>(*nvtInfo);
    if (camera->onvifDevice) camera->onvifDevice = std::make_shared<ONVIFDevice>(*camera->onvifDevice);
    const auto tell = [&] {
        if (cancel.IsCancelled() || !nvtInfo->onvifDevice || !camera->onvifDevice) return;
        nvtInfo->onvifDevice->sError = camera->onvifDevice->sError;
        nvtInfo->onvifDevice->sUnanswered = camera->onvifDevice->sUnanswered;
    };
    const auto clock = co_await IPSecurity::ReadDeviceClockAsync(camera->sAddress, timeout);
    if (cancel.IsCancelled()) co_return {};
    // A device that takes the connection and says nothing would say nothing to the next request either.
    if (clock.bSilent && camera->onvifDevice) {
        camera->onvifDevice->sUnanswered = clock.sUnanswered;
        tell();
        co_return {};
    }
    const auto sReported = co_await IPSecurity::GetStreamingURL(camera, clock.dtDevice, sProfileToken, timeout, cancel);
    // A caller that has stopped waiting has told the user something else: nothing is kept for it.
    if (cancel.IsCancelled()) co_return {};
    tell();
    if (sReported.isEmpty()) co_return {};

    const auto sUrl = camera->onvifDevice->GetCorrectedStreamingUrl(sReported, sTransport);
    if (!sUrl.isNull()) Utility::SetSettingValue(sKey, StoredSecrets::ProtectAddress(sUrl));
    co_return sUrl;
}

TransportProtocol ConvertONVIFTTransportProtocolToDorvant(onvif::TransportProtocol protocol) {
    switch (protocol) {
        case onvif::TransportProtocol::UDP: return TransportProtocol::UDP;
        case onvif::TransportProtocol::HTTP: return TransportProtocol::HTTP;
        default: return TransportProtocol::TCP;
    }
}

onvif::TransportProtocol ConvertDorvantTransportProtocolToONVIF(TransportProtocol protocol) {
    switch (protocol) {
        case TransportProtocol::HTTP: return onvif::TransportProtocol::HTTP;
        case TransportProtocol::TCP: return onvif::TransportProtocol::RTSP;
        case TransportProtocol::UDP: return onvif::TransportProtocol::UDP;
    }
    Utility::LogMessageJsonAsync("Unhandled Dorvant transport protocol in ConvertDorvantTransportProtocolToONVIF:" +
                                 ToString(protocol));
    return onvif::TransportProtocol::RTSP;
}

}  // namespace IPCameraUtility
