#pragma once

#include <vector>

#include <QString>

#include "onvif/schema/Forward.h"
#include "onvif/schema/Nullable.h"

/// ONVIF records as texts of labelled lines. A value that the device left out reads as nothing after its label, and
/// an absent record gives an empty text. The labels are English in every language.
namespace UtilityExplore {

QString VideoSourceConfigurationToFormatedString(const onvif::Nullable<onvif::VideoSourceConfiguration>& vsc);
QString VideoEncoderConfigurationToFormatedString(const onvif::VideoEncoderConfiguration& vec);
QString AudioSourceConfigurationToFormatedString(const onvif::AudioSourceConfiguration& asc);
QString AudioEncoderConfigurationToFormatedString(const onvif::AudioEncoderConfiguration& aec);
QString AudioDecoderConfigurationToFormatedString(const onvif::AudioDecoderConfiguration& adc);
QString AudioOutputConfigurationToFormatedString(const onvif::AudioOutputConfiguration& aoc);
QString MetadataConfigurationToString(const onvif::MetadataConfiguration& mc);
QString VideoAnalyticsConfigurationToString(const onvif::VideoAnalyticsConfiguration& vac);
QString AnalyticsEngineConfigurationToString(const onvif::Nullable<onvif::AnalyticsEngineConfiguration>& engine);
/// Begins with a line break.
QString MulticastConfigurationToString(const onvif::MulticastConfiguration& multicast);
QString EventSubscriptionToString(const onvif::Nullable<onvif::EventSubscription>& subscription);
QString PTZFilterToString(const onvif::PTZFilter& filter);

QString VideoSourceToFormatedString(const onvif::Nullable<onvif::VideoSource>& source);
QString ImagingSettingsToString(const onvif::Nullable<onvif::ImagingSettings20>& settings);

QString PTZConfigurationToString(const onvif::Nullable<onvif::PTZConfiguration>& configuration);
QString PTZNodeToFormatedString(const onvif::Nullable<onvif::PTZNode>& node);

// These begin with a line break unless they are empty.
QString PTZConfigurationOptionsToString(const onvif::Nullable<onvif::PTZConfigurationOptions>& options);
QString PTZSpacesToString(const onvif::PTZSpaces& spaces);
QString Get2DSpaceDescription(const std::vector<onvif::Space2DDescription>& spaces, const QString& sTitle);
QString Get1DSpaceDescription(const std::vector<onvif::Space1DDescription>& spaces, const QString& sTitle);

}  // namespace UtilityExplore
