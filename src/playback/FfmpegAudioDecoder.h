#pragma once

#include <span>
#include <vector>

#include "playback/AudioOutput.h"
#include "playback/EncodingProperties.h"
#include "playback/FFmpeg.h"

/// Decodes PCM or AAC samples and converts them to what a sound device takes.
class FfmpegAudioDecoder {
public:
    /// Throws when the properties cannot be decoded.
    FfmpegAudioDecoder(const AudioEncodingProperties& properties, PcmFormat output);

    /// The sound of one sample, shortened by the playback rate. Empty for a damaged one.
    std::vector<std::int16_t> Decode(std::span<const std::uint8_t> bytes, double dRate);

private:
    void AppendConverted(double dRate, std::vector<std::int16_t>& samples);

    const PcmFormat _output;
    FFmpeg::Ptr<AVCodecContext> _context;
    FFmpeg::Ptr<AVFrame> _frame = FFmpeg::NewFrame();
    FFmpeg::Ptr<SwrContext> _resampler;
    PcmFormat _resamplerInput;
};
