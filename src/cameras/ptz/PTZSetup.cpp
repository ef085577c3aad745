#include "cameras/ptz/PTZSetup.h"

#include "cameras/device/Clients.h"
#include "cameras/device/DeviceTime.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/clients/PTZClient.h"

namespace IPSecurity {
namespace {

/// The status that the set-up ends with.
Task<QString> CompleteProfileAsync(std::shared_ptr<NVTInfo> ni, CancelToken bCallerDisposed, DeviceClock clock,
                                   QString sToken) {
    const auto d = RequireDevice(ni);
    const auto client = MakeClient<onvif::MediaClient>(ni, &ONVIFDevice::sMediaServiceXAddr, clock.Now());
    auto profile = co_await client.GetProfileAsync(sToken);
    if (!profile) co_return "Unable to retrieve the media profile for PTZ configuration";
    if (profile->PTZConfiguration) {
        const QString sConfigured = "PTZ has been configured.";
        PCLUtility::AddLog(sConfigured);
        co_return sConfigured;
    }

    if (bCallerDisposed.IsCancelled()) co_return {};
    if (d->aPTZConfiguration.empty()) throw Error(ErrorKind::NotFound, "The device has no PTZ configuration.");
    if (!co_await AddPTZConfigurationAsync(ni->sUserName, ni->sPassword, clock.Now(), d->sMediaServiceXAddr(), sToken,
                                           d->aPTZConfiguration.front().token)) {
        co_return "Failed in adding a PTZ configuration to the single-view profile.";
    }

    profile = co_await client.GetProfileAsync(sToken);
    if (!profile) co_return "Unable to retrieve the media profile for PTZ configuration in the last step";
    co_return profile->PTZConfiguration ? "Adding a PTZ configuration to the media profile succeeded."
                                        : "Failed to add a PTZ configuration to the media profile.";
}

}  // namespace

Task<> SetupPTZ(std::shared_ptr<NVTInfo> ni, CancelToken bCallerDisposed, StatusSetter StatusPropertySetter,
                QDateTime dtONVIFDevicetime, onvif::Nullable<onvif::Profile> profile) {
    if (!ni || !profile || bCallerDisposed.IsCancelled()) co_return;
    const auto setStatus = UntilDisposed(StatusPropertySetter, bCallerDisposed);
    try {
        setStatus("Retrieving the single-view profile for PTZ setup failed");
        RequireDevice(ni);
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonAsync("Exception in SetupPTZ():" + MessageOf(ex) +
                                     " stack trace:" + PCLUtility::RetrieveStackTrace(ex));
        co_return;
    }
    try {
        setStatus(co_await CompleteProfileAsync(ni, bCallerDisposed, DeviceClock(dtONVIFDevicetime), profile->token));
    } catch (const std::exception& ex) {
        ShowStatusAndLog(setStatus, "Getting Profile " + profile->token + " failed with error:" + MessageOf(ex));
    }
}

Task<bool> AddPTZConfigurationAsync(QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                                    QString sMediaXAddr, QString sProfileToken, QString sPTZConfigurationToken) {
    try {
        const onvif::MediaClient client(sMediaXAddr, sUserName, sPassword, dtONVIFDevicetime);
        co_await client.AddPTZConfigurationAsync(sProfileToken, sPTZConfigurationToken);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

Task<onvif::Nullable<onvif::PTZConfigurationOptions>> GetPTZConfigurationOptions(std::shared_ptr<NVTInfo> ni,
                                                                                 QString sProfileToken,
                                                                                 QDateTime dtONVIFDevicetime) {
    const auto d = RequireDevice(ni);
    const auto configuration = d->GetPTZConfiguration(sProfileToken);
    if (!d->capabilities || !d->capabilities->PTZ || d->sPTZServiceXAddr().isNull() || !configuration)
        co_return std::nullopt;
    try {
        const auto client = MakeClient<onvif::PTZClient>(ni, &ONVIFDevice::sPTZServiceXAddr, dtONVIFDevicetime);
        co_return co_await client.GetConfigurationOptionsAsync(configuration->token);
    } catch (const std::exception& ex) {
        if (KindOf(ex) != ErrorKind::TimedOut)
            Utility::LogMessageJsonExAsynch("Exception in GetPTZConfigurationOptions: ", ex);
        co_return std::nullopt;
    }
}

}  // namespace IPSecurity
