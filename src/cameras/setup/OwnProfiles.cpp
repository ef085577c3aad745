#include "cameras/setup/OwnProfiles.h"

#include "cameras/setup/ConfigurationChoice.h"
#include "cameras/setup/SetupContext.h"
#include "onvif/clients/MediaClient.h"

namespace IPSecurity {
namespace {

constexpr int kWantedSourceWidth = 1920;
constexpr int kWantedSourceHeight = 1080;

/// Creates one profile and fills it. Whether the device accepts each addition is not looked at.
class ProfileBuilder {
public:
    ProfileBuilder(const SetupContext& setup, QString sToken)
        : _setup(setup),
          _d(*setup.d),
          _client(setup.Connect<onvif::MediaClient>(_d.sMediaServiceXAddr())),
          _sToken(std::move(sToken)) {}

    /// Whether the device shows the profile in the end. Throws a cancellation when the caller has gone.
    Task<bool> BuildAsync(onvif::VideoEncoding ve) {
        const auto profile = co_await _client.CreateProfileAsync(_sToken, _sToken);
        if (!profile) co_return false;
        _sName = profile->Name;

        if (_d.aVideoSourceConfiguration.empty()) {
            _setup.Show("No video source configuration. This may be OK");
        } else {
            Announce("a video source");
            co_await _setup.TryAsync(AddVideoSourceAsync(), SetupContext::MayBeOK("Adding a video source"));
        }

        if (_d.aVideoEncoderConfiguration.empty()) {
            _setup.Show("No video encoder configuration. This may be OK");
        } else {
            const auto sEncoder = FindOptimalVideoEncoderConfigurationAsync(ve, _d.aVideoEncoderConfiguration);
            Announce("a video encoder");
            co_await _setup.TryAsync(_client.AddVideoEncoderConfigurationAsync(_sToken, sEncoder),
                                     SetupContext::MayBeOK("Adding a video encoder configuration"));
            co_await AddAudioAsync();
        }
        co_return co_await VerifyAsync();
    }

private:
    void Announce(const QString& sAddition) const {
        _setup.bCallerDisposed.ThrowIfCancelled();
        _setup.Show("Adding " + sAddition + " to media profile " + _sName + "...");
    }

    Task<bool> AddVideoSourceAsync() const {
        const auto sSource =
            FindOptimalVideoSourceConfiguration(_d.aVideoSourceConfiguration, kWantedSourceWidth, kWantedSourceHeight);
        co_return co_await _client.AddVideoSourceConfigurationAsync(_sToken, sSource);
    }

    Task<> AddAudioAsync() const {
        if (_d.aAudioSourceConfiguration.empty() || _d.aAudioEncoderConfiguration.empty()) co_return;

        Announce("an audio source configuration");
        const auto sSource = _d.aAudioSourceConfiguration.front().token;
        co_await _setup.TryAsync(_client.AddAudioSourceConfigurationAsync(_sToken, sSource),
                                 SetupContext::MayBeOK("Adding an audio source configuration"));

        Announce("an audio encoder configuration");
        const auto sEncoder = FindOptimalAudioEncoderConfiguration(_d.aAudioEncoderConfiguration);
        co_await _setup.TryAsync(_client.AddAudioEncoderConfigurationAsync(_sToken, sEncoder),
                                 SetupContext::MayBeOK("Adding an audio encoder configuration"));
    }

    Task<bool> VerifyAsync() const {
        _setup.bCallerDisposed.ThrowIfCancelled();
        _setup.Show("Verifying profile " + _sToken + "...");
        const auto profile = co_await _setup.TryAsync(_client.GetProfileAsync(_sToken),
                                                      "Getting Profile " + _sToken + " failed with error:");
        if (profile) _setup.Show("Profile " + _sToken + " has been verified");
        co_return profile.has_value();
    }

    const SetupContext& _setup;
    const ONVIFDevice& _d;
    onvif::MediaClient _client;
    QString _sToken;
    QString _sName;
};

}  // namespace

Task<> ConfigureProfile(StatusSetter StatusPropertySetter, CancelToken bCallerDisposed, std::shared_ptr<ONVIFDevice> d,
                        QString sUserName, QString sPassword, QString sToken, onvif::VideoEncoding ve,
                        QDateTime dtONVIFDevicetime) {
    const SetupContext setup{
        d, sUserName, sPassword, DeviceClock(dtONVIFDevicetime), StatusPropertySetter, bCallerDisposed};
    const auto deleteAsync = [&] {
        return DeleteProfile(UntilDisposed(StatusPropertySetter, bCallerDisposed), d->sMediaServiceXAddr(), sUserName,
                             sPassword, sToken, setup.clock.Now());
    };

    co_await deleteAsync();
    if (setup.IsCallerGone()) co_return;

    setup.Show("Creating profile " + sToken + "...");
    ProfileBuilder builder(setup, sToken);
    const bool bVerified = co_await setup.TryAsync(builder.BuildAsync(ve), "Creating profile failed with error:");
    if (bVerified || setup.IsCallerGone()) co_return;

    setup.Show("There seems to be an issue with the created profile. Deleting again KESTROVE profile " + sToken +
               "...");
    co_await deleteAsync();
}

Task<> DeleteProfile(StatusSetter StatusPropertySetter, QString sMediaServiceXAddr, QString sUserName,
                     QString sPassword, QString sToken, QDateTime dtONVIFDevicetime) {
    try {
        const onvif::MediaClient client(sMediaServiceXAddr, sUserName, sPassword, dtONVIFDevicetime);
        ShowStatusAndLog(StatusPropertySetter, "Deleting KESTROVE profile " + sToken + "...");
        co_await client.DeleteProfileAsync(sToken);
    } catch (const std::exception& ex) {
        ShowStatusAndLog(StatusPropertySetter,
                         "Deleting KESTROVE profile failed. Profile token:" + sToken + " Error:" + MessageOf(ex));
    }
}

}  // namespace IPSecurity
