#include "cameras/setup/MediaProfiles.h"

#include "cameras/device/Clients.h"
#include "cameras/setup/SetupContext.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "onvif/clients/Media2Client.h"
#include "onvif/clients/MediaClient.h"

namespace IPSecurity {
namespace {

constexpr auto kSecondTryPause = 3000ms;

/// These two tell whether the device refused the credentials.
Task<bool> ReadMedia2ProfilesAsync(SetupContext setup) {
    try {
        const auto sAddress = RequireDevice(setup.d)->sMedia2ServiceXAddr();
        if (sAddress.isEmpty()) co_return false;
        setup.Show("Retrieving media 2 profiles...");
        const auto client = setup.Connect<onvif::Media2Client>(sAddress);
        auto answer = co_await client.GetProfilesAsync({}, {"All"});
        if (!answer || answer->Profiles.empty()) co_return client.IsRefused();
        std::erase_if(answer->Profiles, [](const auto& profile) { return !profile.Configurations; });
        setup.d->aMediaProfiles = std::move(answer->Profiles);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        if (KindOf(ex) != ErrorKind::TimedOut)
            Utility::LogMessageJsonExAsynch("Exception from getting Media 2 profiles:", ex);
    }
    co_return false;
}

Task<bool> ReadMediaProfilesAsync(SetupContext setup) {
    try {
        const auto client = setup.Connect<onvif::MediaClient>(RequireDevice(setup.d)->sMediaServiceXAddr());
        setup.Show("Retrieving media profiles...");
        auto answer = co_await client.GetProfilesAsync();
        // A second try would be one more refused log-in.
        if (!answer && client.IsRefused()) co_return true;
        if (!answer) {
            if (!co_await Delay(Scaled(kSecondTryPause), setup.bCallerDisposed)) co_return false;
            answer = co_await client.GetProfilesAsync();
        }
        if (answer && !answer->Profiles.empty()) {
            setup.d->aPofile = std::move(answer->Profiles);
        } else {
            setup.Show("Null GetProfilesResponse");
        }
        co_return !answer && client.IsRefused();
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    co_return false;
}

}  // namespace

Task<bool> RetrieveMediaProfiles(std::shared_ptr<ONVIFDevice> d, QString sUserName, QString sPassword,
                                 QDateTime dtONVIFDevicetime, StatusSetter StatusPropertySetter, CancelToken cancel) {
    return RetrieveMediaProfiles(
        SetupContext{d, sUserName, sPassword, DeviceClock(dtONVIFDevicetime), StatusPropertySetter, cancel});
}

Task<bool> RetrieveMediaProfiles(SetupContext setup) {
    // The Media service would be asked with the same credentials.
    if (co_await ReadMedia2ProfilesAsync(setup)) co_return true;
    co_return !setup.IsCallerGone() && co_await ReadMediaProfilesAsync(setup);
}

Task<std::vector<onvif::Profile>> GetMediaProfilesAsync(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime) {
    if (!ni || !ni->onvifDevice) co_return {};
    const auto client = MakeClient<onvif::MediaClient>(ni, &ONVIFDevice::sMediaServiceXAddr, dtONVIFDevicetime);
    co_return (co_await client.GetProfilesAsync()).value_or({}).Profiles;
}

Task<bool> SetSynchronizationPointAsync(std::shared_ptr<NVTInfo> ni, QString sProfileToken,
                                        QDateTime dtONVIFDevicetime) {
    try {
        PCLUtility::AddLog("Sending command SetSynchronizationPoint...");
        const auto client = MakeClient<onvif::MediaClient>(ni, &ONVIFDevice::sMediaServiceXAddr, dtONVIFDevicetime);
        co_return co_await client.SetSynchronizationPointAsync(sProfileToken);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        co_return false;
    }
}

}  // namespace IPSecurity
