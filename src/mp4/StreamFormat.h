#pragma once

#include <optional>

#include <QString>

#include "codec/ParameterSets.h"
#include "codec/WaveFormat.h"

namespace MP4 {

/// The movie and its video track count in microseconds.
inline constexpr std::uint32_t VIDEO_TIME_SCALE = 1'000'000;

/// The tracks of a recording, by their numbers in the file.
enum class Track : std::uint32_t { Video = 1, Audio = 2 };

constexpr std::uint32_t TrackID(Track track) {
    return static_cast<std::uint32_t>(track);
}

/// A stream's sound, as its session description gives it.
struct AudioFormat {
    QString AudioEncodingCommonName;  ///< "AAC", "G.711 µ-law" or "G.711 A-law"; empty without sound
    int ClockRateAudioHZ = 0;
    int bitrate = 0;
    std::optional<HEAACWaveFormat> HEAACwf;
    WaveFormatEx Wfx;  ///< of decoded G.711

    bool IsAAC() const { return AudioEncodingCommonName == u"AAC"; }
    /// Nothing when the description gave none, or an empty one.
    std::optional<std::vector<std::uint8_t>> AudioSpecificConfig() const {
        if (!HEAACwf || HEAACwf->baAudioSpecificConfig.empty()) return std::nullopt;
        return HEAACwf->baAudioSpecificConfig;
    }
    /// Why the AudioSpecificConfig cannot describe the sound; empty when it can, or when there is none.
    QString AudioSpecificConfigFault() const;
    /// Whether this sound goes into the MP4 file. G.711 does not: it is kept apart as PCM. Nor does AAC that its
    /// configuration does not describe, as no player could decode it.
    bool HasTrack() const {
        return IsAAC() && ClockRateAudioHZ > 0 && AudioSpecificConfig() && AudioSpecificConfigFault().isEmpty();
    }
    /// Whether samples of this format can follow those of `other` in one track.
    bool CanContinue(const AudioFormat& other) const {
        return IsAAC() == other.IsAAC() && ClockRateAudioHZ == other.ClockRateAudioHZ &&
               AudioSpecificConfig() == other.AudioSpecificConfig();
    }
};

/// What a file must know of a stream before its first sample.
struct StreamFormat {
    ParameterSets video;
    int iWidth = 0;
    int iHeight = 0;
    AudioFormat audio;

    /// The units in a second of a track's durations.
    std::uint32_t TimeScale(Track track) const {
        return track == Track::Video ? VIDEO_TIME_SCALE : std::max(audio.ClockRateAudioHZ, 0);
    }
};

}  // namespace MP4
