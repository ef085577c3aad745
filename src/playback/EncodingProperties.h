#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

#include "codec/VideoEncoding.h"

/// Describes a video stream to a player. Its samples are whole pictures in Annex B form.
struct VideoEncodingProperties {
    VideoEncoding Subtype = VideoEncoding::H264;
    QSize size;
};

/// Describes an audio stream to a player.
struct AudioEncodingProperties {
    enum class Codec { Pcm, Aac };

    Codec Subtype = Codec::Pcm;
    int SampleRate = 0;
    int ChannelCount = 0;
    int BitsPerSample = 0;
    std::vector<std::uint8_t> AudioSpecificConfig;

    /// Interleaved PCM: unsigned 8-bit or little-endian signed 16-bit.
    static AudioEncodingProperties CreatePcm(int iSampleRate, int iChannels, int iBitsPerSample) {
        return {Codec::Pcm, iSampleRate, iChannels, iBitsPerSample, {}};
    }

    /// Raw AAC frames, one a sample. Without a configuration they are taken as AAC-LC.
    static AudioEncodingProperties CreateAac(int iSampleRate, int iChannels, std::vector<std::uint8_t> config) {
        return {Codec::Aac, iSampleRate, iChannels, 0, std::move(config)};
    }

    /// Whether the values, which come from the network, are ones that sound can have.
    bool IsValid() const {
        return SampleRate >= 1000 && SampleRate <= 384'000 && ChannelCount >= 1 && ChannelCount <= 8 &&
               (Subtype == Codec::Aac || BitsPerSample == 8 || BitsPerSample == 16);
    }
};
