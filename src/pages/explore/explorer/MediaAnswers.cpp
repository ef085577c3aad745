#include "core/Masking.h"
#include "core/Reports.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/clients/PTZClient.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/texts/LabelledLines.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace ExploreAnswers {

using namespace UtilityExplore;

void AddItem(ExploreItem& section, const QString& sTitle, const std::function<void(ExploreItem&)>& fill) {
    ExploreItem item{.sName = sTitle};
    try {
        fill(item);
    } catch (const std::exception& ex) {
        // The item's text could not be made, and nothing else is attached to it.
        Utility::LogMessageJsonExAsynch(
            QString("Exception from AddItem(). Name: %1 Content: %2 Result: %3, ").arg(sTitle, QString(), QString()),
            ex);
        return;
    }
    section.Items.push_back(std::move(item));
}

void Fill(ExploreItem& item, const onvif::GetVideoSourcesResponse& answer) {
    for (const auto& source : answer.VideoSources) item.AddItem(source.token, VideoSourceToFormatedString(source));
}

void Fill(ExploreItem& item, const onvif::GetVideoSourceConfigurationsResponse& answer) {
    for (const auto& vsc : answer.Configurations) item.AddItem(vsc.Name, VideoSourceConfigurationToFormatedString(vsc));
}

void Fill(ExploreItem& item, const onvif::GetVideoEncoderConfigurationsResponse& answer) {
    for (const auto& vec : answer.Configurations)
        item.AddItem(vec.Name, VideoEncoderConfigurationToFormatedString(vec));
}

void Fill(ExploreItem& item, const onvif::GetAudioSourceConfigurationsResponse& answer) {
    for (const auto& asc : answer.Configurations) item.AddItem(asc.Name, AudioSourceConfigurationToFormatedString(asc));
}

void Fill(ExploreItem& item, const onvif::GetAudioEncoderConfigurationsResponse& answer) {
    for (const auto& aec : answer.Configurations)
        item.AddItem(aec.Name, AudioEncoderConfigurationToFormatedString(aec));
}

void Fill(ExploreItem& item, const onvif::GetAudioDecoderConfigurationsResponse& answer) {
    for (const auto& adc : answer.Configurations)
        item.AddItem(adc.Name, AudioDecoderConfigurationToFormatedString(adc));
}

void Fill(ExploreItem& item, const onvif::GetAudioOutputsResponse& answer) {
    for (const auto& output : answer.AudioOutputs) item.AddItem(output.token, IPSecurity::ElementsToString(output.Any));
}

void Fill(ExploreItem& item, const onvif::GetAudioOutputConfigurationsResponse& answer) {
    for (const auto& aoc : answer.Configurations)
        item.AddItem(aoc.token, AudioOutputConfigurationToFormatedString(aoc));
}

void Fill(ExploreItem& item, const onvif::GetMetadataConfigurationsResponse& answer) {
    for (const auto& mc : answer.Configurations) item.AddItem(mc.token, MetadataConfigurationToString(mc));
}

void Fill(ExploreItem& item, const onvif::GetNodesResponse& answer) {
    for (const auto& node : answer.PTZNode) item.AddItem(node.token, PTZNodeToFormatedString(node));
}

ExploreItem ProfileItem(const onvif::Profile& profile, const QString& sSnapshotUri) {
    ExploreItem item{.sName = profile.Name};
    const auto add = [&](const char* sTitle, const auto& part, auto format) {
        if (part) item.AddItem(sTitle, format(*part));
    };
    add("Video Source Configuration", profile.VideoSourceConfiguration, VideoSourceConfigurationToFormatedString);
    add("Audio Source Configuration", profile.AudioSourceConfiguration, AudioSourceConfigurationToFormatedString);
    add("Video Encoder Configuration", profile.VideoEncoderConfiguration, VideoEncoderConfigurationToFormatedString);
    add("Audio Encoder Configuration", profile.AudioEncoderConfiguration, AudioEncoderConfigurationToFormatedString);
    add("Video Analytics Configuration", profile.VideoAnalyticsConfiguration, VideoAnalyticsConfigurationToString);
    add("Metadata Configuration", profile.MetadataConfiguration, MetadataConfigurationToString);
    add("PTZ Configuration", profile.PTZConfiguration, PTZConfigurationToString);
    if (!sSnapshotUri.isEmpty()) item.AddItem("Snapshot URL", PCLUtility::MaskSecrets(sSnapshotUri));
    if (profile.Extension) item.AddItem("Extension", IPSecurity::ElementsToString(profile.Extension->Any));
    return item;
}

}  // namespace ExploreAnswers
