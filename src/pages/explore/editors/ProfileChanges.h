/*
 * Describes each change to a profile as data, so that one coroutine can carry out all of them: it
 * picks add or remove through a member function pointer and shows the texts that belong to the
 * chosen way. Each constant covers one kind of configuration, and whether it names a remove
 * function decides if that kind can be taken out of a profile.
 */
#pragma once

// How a configuration of each kind is put into a media profile or taken out of it, and what the user reads meanwhile.

#include "onvif/clients/MediaClient.h"

// The constants use designated initializers, which C++ requires in the order of declaration, so
// reordering these members means reordering the constants too. Members with a default may be left
// out.
struct ProfileChange {
    struct Outcome {
        const char* sSucceeded = nullptr;
        const char* sFailed = nullptr;  ///< Followed by the reason.
    };

    const char* sReport;
    const char* sChanging;
    // Called on a client with the profile's token first and the configuration's second; swapping
    // them would still compile, as both are strings.
    Task<bool> (onvif::MediaClient::*add)(const QString& sProfileToken, const QString& sConfigurationToken) const;
    Outcome added;

    /// Null for a kind that the editor does not remove.
    Task<bool> (onvif::MediaClient::*remove)(const QString& sProfileToken) const = nullptr;
    // Read only when remove is set, so it may stay null without one; the same holds for removed.
    const char* sRemoving = nullptr;
    Outcome removed = {nullptr, nullptr};
};

namespace ProfileChanges {

// Names no remove function, so an empty token does not lead to a removal for this kind.
inline constexpr ProfileChange kVideoSource{
    .sReport = "Exception in listPickerVideoSourceConfigurations_SelectionChanged():",
    .sChanging = "Changing video source configuration...",
    .add = &onvif::MediaClient::AddVideoSourceConfigurationAsync,
    .added = {"Changing video source configuration succeeded. Retrieving new profiles...",
              "Changing video source configuration failed with error: "},
};

inline constexpr ProfileChange kVideoEncoder{
    .sReport = "Exception in listPickerVideoEncoderConfigurations_SelectionChanged():",
    .sChanging = "Changing video encoder configuration...",
    .add = &onvif::MediaClient::AddVideoEncoderConfigurationAsync,
    .added = {"Changing video encoder configuration succeeded. Retrieving new profiles...",
              "Changing video encoder configuration failed with error: "},
};

// With token a this calls the add function and reports from added; with the empty token it shows
// sRemoving, calls the remove function and reports from removed.
inline constexpr ProfileChange kAudioSource{
    .sReport = "Exception in listPickerAudioSourceConfigurations_SelectionChanged():",
    .sChanging = "Changing audio source configuration...",
    .add = &onvif::MediaClient::AddAudioSourceConfigurationAsync,
    .added = {"Changing audio source configuration succeeded. Retrieving new profiles...",
              "Changing audio source configuration failed with error: "},
    .remove = &onvif::MediaClient::RemoveAudioSourceConfigurationAsync,
    .sRemoving = "Removing audio...",
    .removed = {"Removing audio succeeded. Retrieving new profiles...", "Removing audio failed with error: "},
};

// Separate from the audio source: removing the encoder makes no request about the source. Both
// show the same text while removing, and the results tell them apart.
inline constexpr ProfileChange kAudioEncoder{
    .sReport = "Exception in listPickerAudioEncoderConfigurations_SelectionChanged():",
    .sChanging = "Changing audio encoder configuration...",
    .add = &onvif::MediaClient::AddAudioEncoderConfigurationAsync,
    .added = {"Changing audio encoder configuration succeeded. Retrieving new profiles...",
              "Changing audio encoder configuration failed with error: "},
    .remove = &onvif::MediaClient::RemoveAudioEncoderConfigurationAsync,
    .sRemoving = "Removing audio...",
    .removed = {"Removing audio encoder configuration succeeded. Retrieving new profiles...",
                "Removing audio encoder configuration failed with error: "},
};

inline constexpr ProfileChange kMetadata{
    .sReport = "Exception in listPickerMetadataConfigurations_SelectionChanged():",
    .sChanging = "Changing metadata configuration...",
    .add = &onvif::MediaClient::AddMetadataConfigurationAsync,
    .added = {"Changing meta data configuration succeeded. Retrieving new profiles...",
              "Changing meta data failed with error: "},
    .remove = &onvif::MediaClient::RemoveMetadataConfigurationAsync,
    .sRemoving = "Removing meta data...",
    .removed = {"Removing meta data succeeded. Retrieving new profiles...", "Removing meta data failed with error: "},
};

}  // namespace ProfileChanges
