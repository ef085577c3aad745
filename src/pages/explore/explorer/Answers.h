#pragma once

#include <functional>

#include "onvif/schema/Forward.h"
#include "pages/explore/explorer/ExploreItem.h"

/// The entries that each answer of a device is shown as.
namespace ExploreAnswers {

/// Appends to `section` the item titled `sTitle` that `fill` gives entries to. An item whose filling fails is
/// reported and left out; the section goes on without it.
void AddItem(ExploreItem& section, const QString& sTitle, const std::function<void(ExploreItem&)>& fill);

void Fill(ExploreItem& item, const onvif::GetDeviceInformationResponse& answer);
void Fill(ExploreItem& item, const onvif::Capabilities& capabilities);
void Fill(ExploreItem& item, const onvif::GetServicesResponse& answer);
void Fill(ExploreItem& item, const onvif::DNSInformation& dns);
void Fill(ExploreItem& item, const onvif::GetScopesResponse& answer);
void Fill(ExploreItem& item, const onvif::NetworkZeroConfiguration& configuration);

void Fill(ExploreItem& item, const onvif::GetVideoSourcesResponse& answer);
void Fill(ExploreItem& item, const onvif::GetVideoSourceConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetVideoEncoderConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetAudioSourceConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetAudioEncoderConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetAudioDecoderConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetAudioOutputsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetAudioOutputConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetMetadataConfigurationsResponse& answer);
void Fill(ExploreItem& item, const onvif::GetNodesResponse& answer);

/// A profile's own branch. A password in the snapshot address is masked.
ExploreItem ProfileItem(const onvif::Profile& profile, const QString& sSnapshotUri);

}  // namespace ExploreAnswers
