#include "cameras/setup/MediaSetup.h"

#include "cameras/setup/ConfigurationChoice.h"
#include "cameras/setup/DeviceSetup.h"
#include "cameras/setup/MediaProfiles.h"
#include "cameras/setup/OwnProfiles.h"
#include "cameras/setup/SetupContext.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/clients/PTZClient.h"

namespace IPSecurity {
namespace {

using onvif::MediaClient;

/// The steps of `SetUpNVT`. Each throws a cancellation when the caller has gone.
class MediaSetup {
public:
    explicit MediaSetup(const SetupContext& setup) : _setup(setup), _d(*setup.d) {}

    Task<> RunAsync(bool bSlowONVIFRequests) {
        co_await ReadProfilesAsync();
        // Nothing came through the reported addresses: their ports are probably not the forwarded ones.
        if (!HasProfiles()) _d.bONVIFPortOverride = true;

        const auto sMediaAddress = _d.sMediaServiceXAddr();
        if (sMediaAddress.isEmpty() && _d.sMedia2ServiceXAddr().isEmpty()) {
            _d.sError = _d.sModel.isEmpty() ? QString("Unable to contact this device's ONVIF service.")
                                            : QString("Unable to retrieve media service for model: " + _d.sModel);
            PCLUtility::AddLog(_d.sError);
            co_return;
        }
        _setup.Show("Media service address:" + sMediaAddress);

        co_await ReadCapabilitiesAsync();
        if (!bSlowONVIFRequests && !sMediaAddress.isEmpty()) {
            co_await ReadConfigurationsAsync();
            co_await MakeOwnProfilesAsync();
        }
        co_await ReadPTZConfigurationsAsync();

        StopIfCallerGone();
        _setup.Show("Retrieving profiles...");
        co_await ReadProfilesAsync();
        StopIfCallerGone();
        if (!HasProfiles()) {
            _d.sError = "Unable to retrieve media profiles.";
            co_return;
        }

        // A Media 2 device is viewed through its Media 2 profiles, which are chosen at viewing time.
        if (_d.bSupportMedia2()) co_return;
        ChooseProfiles();
        if (!_d.profileSingleView) {
            _d.sError = "This device does not have a profile suitable for mobile monitoring";
            co_return;
        }
        co_await ReadSnapshotAddressAsync();
    }

private:
    void StopIfCallerGone() const { _setup.bCallerDisposed.ThrowIfCancelled(); }
    bool HasProfiles() const { return !_d.aPofile.empty() || !_d.aMediaProfiles.empty(); }
    MediaClient Media() const { return _setup.Connect<MediaClient>(_d.sMediaServiceXAddr()); }

    template <typename Answer>
    Task<Answer> AskAsync(const QString& sStep, Task<Answer> (MediaClient::*operation)() const) const {
        StopIfCallerGone();
        return _setup.RetrieveAsync(sStep, [&] { return (Media().*operation)(); });
    }

    /// Replaces `list` by the answer's, and tells whether the answer had one.
    template <typename Answer, typename Configuration>
    static bool Take(std::vector<Configuration>& list, const onvif::Nullable<Answer>& answer) {
        if (!answer || answer->Configurations.empty()) return false;
        list = answer->Configurations;
        return true;
    }

    Task<> ReadProfilesAsync() const { co_await RetrieveMediaProfiles(_setup); }

    Task<> ReadCapabilitiesAsync() {
        if (auto capabilities =
                co_await AskAsync("Retrieving media service capabilities", &MediaClient::GetServiceCapabilitiesAsync)) {
            _d.CapabilitiesMedia = std::move(capabilities);
        } else {
            _setup.Show("Null GetServiceCapabilitiesResponse1.");
        }
    }

    Task<> ReadConfigurationsAsync() {
        Take(_d.aAudioSourceConfiguration, co_await AskAsync("Retrieving audio source configurations",
                                                             &MediaClient::GetAudioSourceConfigurationsAsync));
        if (!Take(_d.aAudioEncoderConfiguration, co_await AskAsync("Retrieving audio encoder configurations",
                                                                   &MediaClient::GetAudioEncoderConfigurationsAsync))) {
            _setup.Show("Null GetAudioEncoderConfigurationsResponse");
        }
        Take(_d.aVideoSourceConfiguration, co_await AskAsync("Retrieving video source configurations",
                                                             &MediaClient::GetVideoSourceConfigurationsAsync));
        Take(_d.aVideoEncoderConfiguration, co_await AskAsync("Retrieving video encoder configurations",
                                                              &MediaClient::GetVideoEncoderConfigurationsAsync));
    }

    Task<> MakeOwnProfilesAsync() const {
        // Cameras of this make get no profiles of ours.
        if (_d.sMake.trimmed().compare("RTT", Qt::CaseInsensitive) == 0) co_return;
        co_await MakeOwnProfileAsync(sKestroveProfileTokenH264, onvif::VideoEncoding::H264);
        co_await MakeOwnProfileAsync(sKestroveProfileTokenJPEG, onvif::VideoEncoding::JPEG);
    }

    Task<> MakeOwnProfileAsync(const QString& sToken, onvif::VideoEncoding ve) const {
        StopIfCallerGone();
        return ConfigureProfile(_setup.StatusPropertySetter, _setup.bCallerDisposed, _setup.d, _setup.sUserName,
                                _setup.sPassword, sToken, ve, _setup.clock.Now());
    }

    Task<> ReadPTZConfigurationsAsync() {
        const auto sAddress = _d.sPTZServiceXAddr();
        if (sAddress.isEmpty()) {
            _d.listUnsupportedFunctions.push_back("PTZ");
            co_return;
        }
        StopIfCallerGone();
        _setup.Show("PTZ Service address:" + sAddress);
        const auto answer = co_await _setup.RetrieveAsync("Retrieving PTZ configurations", [&] {
            return _setup.Connect<onvif::PTZClient>(sAddress).GetConfigurationsAsync();
        });
        if (answer && !answer->PTZConfiguration.empty()) {
            _d.aPTZConfiguration = answer->PTZConfiguration;
        } else {
            _setup.Show("Null GetConfigurationsResponse");
        }
    }

    void ChooseProfiles() {
        const auto chosen = ChooseViewingProfiles(_d.aPofile, GetWindowSize(), !_d.aPTZConfiguration.empty());
        if (chosen.singleView) _d.profileSingleView = *chosen.singleView;
        // Otherwise the device model's first H.264 profile is taken when one is needed.
        const bool bH26X = _d.profileSingleView && IsH26X(_d.profileSingleView->VideoEncoderConfiguration);
        _d.SetProfileH264(bH26X ? _d.profileSingleView : std::nullopt);
        if (chosen.jpeg) _d.profileJPEG = *chosen.jpeg;
    }

    Task<> ReadSnapshotAddressAsync() {
        const QString sFailed = "Retrieving snapshot URI failed. Error:";
        _setup.Show("Retrieving snapshot URI...");
        const auto answer = co_await _setup.TryAsync(Media().GetSnapshotUriAsync(_d.profileSingleView->token), sFailed);
        if (answer && !answer->Uri.isNull()) {
            _d.SetSnapshotUri(_d.getCorrectedHTTPAddr(answer->Uri, "SetUpNVT"));
        } else {
            _setup.Show(sFailed + " null");
        }
    }

    const SetupContext& _setup;
    ONVIFDevice& _d;
};

}  // namespace

Task<> SetUpNVT(std::shared_ptr<ONVIFDevice> d, QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                bool bSlowONVIFRequests, ONVIFDeviceInfoCallback callbackONVIFDeviceInfoCallback,
                StatusSetter StatusPropertySetter, CancelToken bCallerDisposed, std::any oState) {
    const SetupContext setup{
        d, sUserName, sPassword, DeviceClock(dtONVIFDevicetime), StatusPropertySetter, bCallerDisposed};
    try {
        MediaSetup steps(setup);
        co_await steps.RunAsync(bSlowONVIFRequests);
        // A device may answer what it is to anyone, and only refuse the credentials from here on.
        if (!d->sError.isEmpty() && *setup.bRefused) d->sError = CredentialsRefusedText();
    } catch (const std::exception& ex) {
        if (KindOf(ex) != ErrorKind::Cancelled) Utility::LogMessageJsonExAsynch("Exception from SetUpNVT():", ex);
        d->sError = kMediaSetupFailed;
    }
    setup.Finish(callbackONVIFDeviceInfoCallback, oState);
}

}  // namespace IPSecurity
