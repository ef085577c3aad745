/*
 * Answers questions about a device from its lists of services, profiles and configurations. Media
 * and Media 2 profiles live in separate lists, and most lookups go by token through `FirstWhere`,
 * where the first match wins and no match gives an empty result. `ChooseViewingProfile` sets the
 * single-view profiles that `sSingleViewProfileToken` reads later, and may also set the profile
 * that `profileH264` otherwise searches for on demand.
 */
#include "cameras/ONVIFDevice.h"

#include <algorithm>

#include "cameras/setup/ConfigurationChoice.h"
#include "onvif/schema/Namespaces.h"

using onvif::MediaProfile;
using onvif::Nullable;
using onvif::Profile;

namespace {

// The device's text is trimmed and lower-cased before the comparison, so `sNamespace` has to be in
// lower case itself.
bool HasService(const ONVIFDevice& device, QLatin1String sNamespace) {
    return std::ranges::any_of(device.services, [&](const onvif::Service& service) {
        return service.Namespace.trimmed().toLower() == sNamespace;
    });
}

template <typename T, typename Predicate>
Nullable<T> FirstWhere(const std::vector<T>& items, Predicate predicate) {
    const auto found = std::ranges::find_if(items, predicate);
    return found == items.end() ? Nullable<T>() : *found;
}

/// A configuration of the Media profile with the token, else of the Media 2 profile, else the device's first.
template <typename T>
Nullable<T> ConfigurationOf(const ONVIFDevice& device, const QString& sToken, Nullable<T> Profile::* inProfile,
                            Nullable<T> onvif::ConfigurationSet::* inMediaProfile, const std::vector<T>& ofDevice) {
    // The unary star binds tighter than `.*`, so this picks the member from the profile found and
    // tests whether that configuration is present. A profile without it does not end the search.
    if (const auto profile = device.GetProfile(sToken); profile && *profile.*inProfile) return *profile.*inProfile;
    if (const auto profile = device.GetMediaProfile(sToken); profile && profile->Configurations) {
        if (const auto& configuration = *profile->Configurations.*inMediaProfile) return configuration;
    }
    // Also reached for an unknown token, so the result is empty only when the device lists no such
    // configuration either.
    return ofDevice.empty() ? Nullable<T>() : ofDevice.front();
}

// True when the encoder or its resolution is missing at any level. `BestFit` relies on it before
// dereferencing, and the callers use it to find a profile of last resort.
bool LacksVideo(const MediaProfile& profile) {
    const auto& configurations = profile.Configurations;
    return !configurations || !configurations->VideoEncoder || !configurations->VideoEncoder->Resolution;
}

// Picks the profile of one encoding whose pixel count suits `iPixelCount` best. For 1000000
// pixels, 640x480 has a surplus of -692800 and is taken if it comes first; 1920x1080 with 1073600
// replaces it, and 1280x800 with 24000 replaces that in turn. Equal surpluses leave the earlier
// profile in place.
Nullable<MediaProfile> BestFit(const std::vector<MediaProfile>& profiles, int iPixelCount, const QString& sEncoding) {
    const MediaProfile* best = nullptr;
    qint64 iBestSurplus = 0;
    for (const MediaProfile& profile : profiles) {
        if (LacksVideo(profile)) continue;
        const auto& encoder = *profile.Configurations->VideoEncoder;
        if (encoder.Encoding != sEncoding) continue;

        // Widening before the multiplication keeps large resolutions from overflowing an int. A
        // negative surplus means that the picture is too small.
        const qint64 iSurplus = qint64{encoder.Resolution->Width} * encoder.Resolution->Height - iPixelCount;
        // Anything larger replaces a picture that is too small. One that is large enough yields only to one that is
        // closer and still large enough, so nothing replaces an exact fit.
        const bool bBetter = iBestSurplus < 0 ? iSurplus > iBestSurplus : iSurplus >= 0 && iSurplus < iBestSurplus;
        // `!best` is what admits the first candidate: measured against the initial surplus of 0,
        // nothing counts as better.
        if (!best || bBetter) {
            best = &profile;
            iBestSurplus = iSurplus;
        }
    }
    return best ? *best : Nullable<MediaProfile>();
}

}  // namespace

bool ONVIFDevice::bSupportAccessControl() const {
    return HasService(*this, onvif::ns::tac);
}

bool ONVIFDevice::bSupportProfileG() const {
    return HasService(*this, onvif::ns::trc);
}

Nullable<Profile> ONVIFDevice::profileH264() const {
    // An empty result is not remembered, so the search repeats until it finds something, whereas a
    // found profile stays even if `aPofile` changes later. With access control among the services
    // there is no search, and only a profile that was already set is returned.
    if (!_profileH264 && !bSupportAccessControl()) {
        _profileH264 = FirstWhere(aPofile, [](const Profile& profile) {
            const auto& encoder = profile.VideoEncoderConfiguration;
            return encoder && encoder->Encoding == onvif::VideoEncoding::H264;
        });
    }
    return _profileH264;
}

// `bMedia2` tells which of the two lists the token belongs to. When the chosen profile is neither
// H.26x nor found, `SetProfileH264` is not called and the earlier value stays.
void ONVIFDevice::ChooseViewingProfile(const QString& sToken, bool bMedia2) {
    // The list that is not meant is searched with a null text, which matches no profile that has a
    // token, and so an earlier choice on that side is cleared.
    profileSingleView = GetProfile(bMedia2 ? QString() : sToken);
    mediaProfileSingleView = GetMediaProfile(bMedia2 ? sToken : QString());
    if (profileSingleView && IPSecurity::IsH26X(profileSingleView->VideoEncoderConfiguration)) {
        SetProfileH264(profileSingleView);
    } else if (mediaProfileSingleView && !LacksVideo(*mediaProfileSingleView) &&
               mediaProfileSingleView->Configurations->VideoEncoder->Encoding.contains("26")) {
        // The Media profile of the same token is the same profile; a device without one is still asked by the token.
        auto profile = GetProfile(sToken);
        if (!profile) {
            profile.emplace();
            profile->token = sToken;
            profile->Name = mediaProfileSingleView->Name;
        }
        SetProfileH264(std::move(profile));
    }
}

QString ONVIFDevice::sSingleViewProfileToken() const {
    // The Media profile goes before the Media 2 one. The test is for null, so a token that is
    // empty but not null is still returned.
    if (profileSingleView && !profileSingleView->token.isNull()) return profileSingleView->token;
    return mediaProfileSingleView ? mediaProfileSingleView->token : QString();
}

Nullable<Profile> ONVIFDevice::GetProfile(const QString& sProfileTokden) const {
    return FirstWhere(aPofile, [&](const Profile& profile) { return profile.token == sProfileTokden; });
}

Nullable<MediaProfile> ONVIFDevice::GetMediaProfile(const QString& sProfileTokden) const {
    return FirstWhere(aMediaProfiles, [&](const MediaProfile& profile) { return profile.token == sProfileTokden; });
}

Nullable<MediaProfile> ONVIFDevice::GetMediaProfile(int iResolutinPixelCount) const {
    // The order is a preference that outranks size, since sizes are compared within one encoding
    // only: an H265 profile that is too small still wins over an exact H264 fit.
    for (const char* sEncoding : {"H265", "H264", "JPEG"}) {
        if (auto profile = BestFit(aMediaProfiles, iResolutinPixelCount, sEncoding)) return profile;
    }
    // Falls back to a profile that does not state its video. The result is empty when there are no
    // profiles, or when all of them state a video encoding other than these three.
    return FirstWhere(aMediaProfiles, LacksVideo);
}

Nullable<MediaProfile> ONVIFDevice::GetOptimalMediaProfile(int iResolutinPixelCount, const QString& sEncoding) const {
    // Unlike the overload above, this tries no other encoding, and the name must match exactly,
    // including its case.
    if (auto profile = BestFit(aMediaProfiles, iResolutinPixelCount, sEncoding)) return profile;
    return FirstWhere(aMediaProfiles, LacksVideo);
}

Nullable<onvif::VideoSourceConfiguration> ONVIFDevice::GetVideoSourceConfiguration(const QString& sProfileToken) const {
    return ConfigurationOf(*this, sProfileToken, &Profile::VideoSourceConfiguration,
                           &onvif::ConfigurationSet::VideoSource, aVideoSourceConfiguration);
}

Nullable<onvif::PTZConfiguration> ONVIFDevice::GetPTZConfiguration(const QString& sProfileToken) const {
    return ConfigurationOf(*this, sProfileToken, &Profile::PTZConfiguration, &onvif::ConfigurationSet::PTZ,
                           aPTZConfiguration);
}

bool ONVIFDevice::bIsPTZ(const QString& sProfileToken) const {
    // Because of the fallback in `ConfigurationOf`, a device that lists any PTZ configuration
    // counts as PTZ for every token, even an unknown one.
    return GetPTZConfiguration(sProfileToken).has_value();
}

QString ONVIFDevice::sSnapshotUri() const {
    // An address that was set goes before the one in `muSnapShot`; with neither, the result is
    // null.
    if (!_sSnapshotUri.isEmpty()) return _sSnapshotUri;
    return muSnapShot ? muSnapShot->Uri : QString();
}
