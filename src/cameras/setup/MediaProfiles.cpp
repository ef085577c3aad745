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

/// How the Media 2 service answered.
enum class Media2 {
    Read,     ///< it told its profiles; the Media service is asked too
    Asked,    ///< it was not there or could not say: the Media service is asked next
    Refused,  ///< the credentials, which the Media service would refuse the same
    Unheard,  ///< the device stayed silent, as it would most likely stay to the Media service
};

Task<Media2> ReadMedia2ProfilesAsync(SetupContext setup) {
    try {
        const auto sAddress = RequireDevice(setup.d)->sMedia2ServiceXAddr();
        if (sAddress.isEmpty()) co_return Media2::Asked;
        setup.Show("Retrieving media 2 profiles...");
        const auto client = setup.Connect<onvif::Media2Client>(sAddress);
        auto answer = co_await client.GetProfilesAsync({}, {"All"});
        if (!answer || answer->Profiles.empty()) {
            setup.d->sUnanswered = client.sUnanswered();
            if (client.IsRefused()) co_return Media2::Refused;
            co_return client.HasTimedOut() ? Media2::Unheard : Media2::Asked;
        }
        std::erase_if(answer->Profiles, [](const auto& profile) { return !profile.Configurations; });
        setup.d->aMediaProfiles = std::move(answer->Profiles);
        co_return Media2::Read;
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        if (KindOf(ex) != ErrorKind::TimedOut)
            Utility::LogMessageJsonExAsynch("Exception from getting Media 2 profiles:", ex);
    }
    co_return Media2::Asked;
}

/// Tells whether the device refused the credentials.

Task<bool> ReadMediaProfilesAsync(SetupContext setup) {
    try {
        const auto client = setup.Connect<onvif::MediaClient>(RequireDevice(setup.d)->sMediaServiceXAddr());
        setup.Show("Retrieving media profiles...");
        auto answer = co_await client.GetProfilesAsync();
        // A second try would be one more refused log-in, or would meet the same silence, the same closed port or the
        // same answer of a web server with no ONVIF behind it.
        if (!answer && client.IsRefused()) co_return true;
        if (!answer && (client.HasTimedOut() || client.IsNoONVIFThere())) {
            setup.d->sUnanswered = client.sUnanswered();
            co_return false;
        }
        if (!answer) {
            if (!co_await Delay(Scaled(kSecondTryPause), setup.bCallerDisposed)) co_return false;
            answer = co_await client.GetProfilesAsync();
        }
        if (answer && !answer->Profiles.empty()) {
            setup.d->aPofile = std::move(answer->Profiles);
            setup.d->sUnanswered.clear();
        } else {
            if (!client.sUnanswered().isEmpty()) setup.d->sUnanswered = client.sUnanswered();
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
                                 QDateTime dtONVIFDevicetime, StatusSetter StatusPropertySetter, CancelToken cancel,
                                 std::chrono::milliseconds timeout) {
    SetupContext setup{d, sUserName, sPassword, DeviceClock(dtONVIFDevicetime), StatusPropertySetter, cancel};
    setup.timeout = timeout;
    return RetrieveMediaProfiles(std::move(setup));
}

Task<bool> RetrieveMediaProfiles(SetupContext setup) {
    setup.d->sUnanswered.clear();
    const Media2 media2 = co_await ReadMedia2ProfilesAsync(setup);
    switch (media2) {
        case Media2::Refused: co_return true;
        case Media2::Unheard: co_return false;
        case Media2::Read:
        case Media2::Asked: break;
    }
    const bool bRefused = !setup.IsCallerGone() && co_await ReadMediaProfilesAsync(setup);
    // The profiles of one service were read: the device answered.
    if (media2 == Media2::Read) setup.d->sUnanswered.clear();
    co_return bRefused;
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
