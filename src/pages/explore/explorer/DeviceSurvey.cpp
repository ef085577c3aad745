#include "pages/explore/explorer/DeviceSurvey.h"

#include "core/Reports.h"
#include "core/Text.h"
#include "onvif/clients/DeviceClient.h"
#include "onvif/clients/ImagingPortClient.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/clients/PTZClient.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace {

constexpr std::chrono::seconds kProfilesRetryPause{2};

template <typename Answer>
void AddAnswer(ExploreItem& section, const QString& sTitle, const onvif::Nullable<Answer>& answer) {
    if (answer)
        ExploreAnswers::AddItem(section, sTitle, [&](ExploreItem& item) { ExploreAnswers::Fill(item, *answer); });
}

}  // namespace

DeviceSurvey::DeviceSurvey(std::shared_ptr<NVTInfo> ni, CancelToken stop,
                           std::function<void(const QString&)> showStatus)
    : _ni(std::move(ni)), _stop(std::move(stop)), _showStatus(std::move(showStatus)), _odt(_ni->sAddress) {}

void DeviceSurvey::Step(const QString& sStatus) const {
    _stop.ThrowIfCancelled();
    _showStatus(sStatus);
}

bool DeviceSurvey::Offers(ServiceAddress address) const {
    return !(*RequireDevice(_ni).*address)().isEmpty();
}

template <typename Client>
Task<Client> DeviceSurvey::ConnectAsync(ServiceAddress address) const {
    const QDateTime dtDevice = co_await _odt.GetONVIFDeviceTime();
    co_return MakeClient<Client>(_ni, address, dtDevice);
}

Task<std::optional<ExploreItem>> DeviceSurvey::ReadDeviceAsync() {
    Step("Retrieving device date and time...");
    const auto device = co_await ConnectAsync<onvif::DeviceClient>(&ONVIFDevice::sDeviceXAddr);
    Step("Retrieving device information...");
    const auto information = co_await device.GetDeviceInformationAsync();
    _stop.ThrowIfCancelled();
    if (!information) co_return std::nullopt;

    ExploreItem section{.sName = "Device"};
    AddAnswer(section, "Device Information", information);
    Step("Retrieving capabilities...");
    AddAnswer(section, "Capabilities", co_await device.GetCapabilitiesAsync({onvif::CapabilityCategory::All}));
    Step("Retrieving services...");
    AddAnswer(section, "Services", co_await device.GetServicesAsync(true));
    Step("Retrieving DNS Information...");
    AddAnswer(section, "DNS Information", co_await device.GetDNSAsync());
    Step("Retrieving Scopes...");
    AddAnswer(section, "Scopes", co_await device.GetScopesAsync());
    Step("Retrieving Zero Configuration...");
    AddAnswer(section, "Zero Configuration", co_await device.GetZeroConfigurationAsync());
    co_return section;
}

Task<std::optional<std::vector<onvif::Profile>>> DeviceSurvey::ReadProfilesAsync() const {
    Step("Retrieving Profiles...");
    auto answer =
        co_await (co_await ConnectAsync<onvif::MediaClient>(&ONVIFDevice::sMediaServiceXAddr)).GetProfilesAsync();
    if (!answer) {
        Step("Retrieving Profiles failed.  Let us pause for a few seconds and try again...");
        co_await Delay(Scaled(kProfilesRetryPause), _stop);
        _stop.ThrowIfCancelled();
        answer =
            co_await (co_await ConnectAsync<onvif::MediaClient>(&ONVIFDevice::sMediaServiceXAddr)).GetProfilesAsync();
    }
    _stop.ThrowIfCancelled();
    if (!answer) {
        Step("Retrieving Profiles failed.");
        co_return std::nullopt;
    }
    co_return std::move(answer->Profiles);
}

Task<ExploreItem> DeviceSurvey::ReadMediaAsync() {
    ExploreItem section{.sName = "Media"};
    if (!Offers(&ONVIFDevice::sMediaServiceXAddr)) co_return section;
    const auto media = co_await ConnectAsync<onvif::MediaClient>(&ONVIFDevice::sMediaServiceXAddr);

    if (const auto profiles = co_await ReadProfilesAsync()) {
        auto& item = section.Items.emplace_back(ExploreItem{.sName = "Media Profiles"});
        for (const auto& profile : *profiles)
            item.Items.push_back(ExploreAnswers::ProfileItem(profile, RequireDevice(_ni)->sSnapshotUri()));
    }

    Step("Retrieving Video Sources...");
    const auto sources = co_await media.GetVideoSourcesAsync();
    AddAnswer(section, "Video Sources", sources);
    if (sources) _videoSources = sources->VideoSources;

    Step("Retrieving Video Source Configurations...");
    AddAnswer(section, "Video Source Configurations", co_await media.GetVideoSourceConfigurationsAsync());
    Step("Retrieving Video Encoder Configurations...");
    AddAnswer(section, "Video Encoder Configurations", co_await media.GetVideoEncoderConfigurationsAsync());
    Step("Retrieving Audio Source Configurations...");
    AddAnswer(section, "Audio Source Configurations", co_await media.GetAudioSourceConfigurationsAsync());
    Step("Retrieving Audio Encoder Configurations...");
    AddAnswer(section, "Audio Encoder Configurations", co_await media.GetAudioEncoderConfigurationsAsync());
    Step("Retrieving Audio Decoder Configurations...");
    AddAnswer(section, "Audio Decoder Configurations", co_await media.GetAudioDecoderConfigurationsAsync());

    Step("Retrieving Audio Outputs...");
    const auto outputs = co_await media.GetAudioOutputsAsync();
    if (outputs && !outputs->AudioOutputs.empty()) AddAnswer(section, "Audio Outputs", outputs);
    Step("Retrieving Audio Outputs...");
    const auto settings = co_await media.GetAudioOutputConfigurationsAsync();
    if (settings && !settings->Configurations.empty()) AddAnswer(section, "Audio Output Configurations", settings);

    Step("Retrieving metadata configurations...");
    AddAnswer(section, "Metadata Configurations", co_await media.GetMetadataConfigurationsAsync());
    co_return section;
}

Task<std::optional<ExploreItem>> DeviceSurvey::ReadPTZAsync() {
    if (!Offers(&ONVIFDevice::sPTZServiceXAddr)) co_return std::nullopt;
    const auto ptz = co_await ConnectAsync<onvif::PTZClient>(&ONVIFDevice::sPTZServiceXAddr);

    ExploreItem section{.sName = "PTZ"};
    Step("Retrieving PTZ nodes...");
    AddAnswer(section, "PTZ Nodes", co_await ptz.GetNodesAsync());
    Step("Retrieving PTZ configurations...");
    const auto answer = co_await ptz.GetConfigurationsAsync();
    if (!answer) co_return section;

    auto& item = section.Items.emplace_back(ExploreItem{.sName = "PTZ Configurations"});
    for (const auto& configuration : answer->PTZConfiguration) {
        Step("Retrieving PTZ options...");
        const auto options = co_await ptz.GetConfigurationOptionsAsync(configuration.token);
        item.AddItem(configuration.Name, UtilityExplore::PTZConfigurationToString(configuration) + NL + NL +
                                             "Options:\t" + UtilityExplore::PTZConfigurationOptionsToString(options));
    }
    co_return section;
}

Task<std::optional<ExploreItem>> DeviceSurvey::ReadImagingAsync() {
    if (!Offers(&ONVIFDevice::sImagingServiceXAddr)) co_return std::nullopt;
    const auto imaging = co_await ConnectAsync<onvif::ImagingPortClient>(&ONVIFDevice::sImagingServiceXAddr);

    ExploreItem item{.sName = "Imaging Settings"};
    Step("Retrieving Imaging Settings...");
    for (const auto& source : _videoSources) {
        _stop.ThrowIfCancelled();
        if (const auto settings = co_await imaging.GetImagingSettingsAsync(source.token)) {
            item.AddItem("Video Source: " + VideoSourceViewModel{source}.ToString(),
                         UtilityExplore::ImagingSettingsToString(settings));
        }
    }
    ExploreItem section{.sName = "Imaging"};
    if (!item.entries.empty()) section.Items.push_back(std::move(item));
    co_return section;
}
