#pragma once

// ONVIF records as items of lists and pickers: each wraps one record and gives the line that stands for it.

#include <QString>

#include "onvif/schema/Media.h"
#include "onvif/schema/PTZ.h"
#include "onvif/schema/Recording.h"

/// "MainStream(H264:1920x1080)"; empty without a profile.
struct MediaProfileViewModel {
    onvif::Nullable<onvif::Profile> profile;
    QString ToString() const;
};

/// The same for a Media 2 profile.
struct Media2ProfileViewModel {
    onvif::Nullable<onvif::MediaProfile> mediaProfile;
    QString ToString() const;
};

/// The name, or the token when there is none.
struct PresetViewModel {
    onvif::PTZPreset Preset;
    QString ToString() const;
};

/// "token (1920x1080)"
struct VideoSourceViewModel {
    onvif::VideoSource vs;
    QString ToString() const;
};

/// "token (1920x1080)"
struct VideoSourceConfigurationViewModel {
    onvif::VideoSourceConfiguration vsc;
    QString ToString() const;
};

/// "Name (H264)"
struct VideoEncoderConfigurationViewModel {
    onvif::VideoEncoderConfiguration vec;
    QString ToString() const;
};

/// "Name (G711)"; only the name for an entry without a token, which stands for no configuration.
struct AudioEncoderConfigurationViewModel {
    onvif::AudioEncoderConfiguration aec;
    QString ToString() const;
};

struct AudioSourceConfigurationViewModel {
    onvif::AudioSourceConfiguration asc;
    QString ToString() const { return asc.Name; }
};

struct AudioDecoderConfigurationViewModel {
    onvif::AudioDecoderConfiguration adc;
    QString ToString() const { return adc.Name; }
};

struct MetadataConfigurationViewModel {
    onvif::MetadataConfiguration mc;
    QString ToString() const { return mc.Name; }
};

/// Three lines: the content, the source, the tracks.
struct DeviceRecordingViewModel {
    onvif::GetRecordingsResponseItem grri;
    QString ToString() const;
};
