#include "playback/FfmpegAudioDecoder.h"

namespace {

AVCodecID CodecID(const AudioEncodingProperties& properties) {
    if (properties.Subtype == AudioEncodingProperties::Codec::Aac) return AV_CODEC_ID_AAC;
    return properties.BitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
}

}  // namespace

FfmpegAudioDecoder::FfmpegAudioDecoder(const AudioEncodingProperties& properties, PcmFormat output)
    : _output(output), _context(FFmpeg::NewDecoder(CodecID(properties))) {
    _context->sample_rate = properties.SampleRate;
    av_channel_layout_default(&_context->ch_layout, properties.ChannelCount);
    if (const auto& config = properties.AudioSpecificConfig; !config.empty()) {
        _context->extradata = static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!_context->extradata) throw std::bad_alloc();
        std::ranges::copy(config, _context->extradata);
        _context->extradata_size = static_cast<int>(config.size());
    }
    FFmpeg::OpenDecoder(*_context);
}

std::vector<std::int16_t> FfmpegAudioDecoder::Decode(std::span<const std::uint8_t> bytes, double dRate) {
    std::vector<std::int16_t> samples;
    if (bytes.empty() || avcodec_send_packet(_context.get(), FFmpeg::NewPacket(bytes).get()) < 0) return samples;
    while (avcodec_receive_frame(_context.get(), _frame.get()) == 0) AppendConverted(dRate, samples);
    return samples;
}

void FfmpegAudioDecoder::AppendConverted(double dRate, std::vector<std::int16_t>& samples) {
    // Sound plays faster when it is said to have been sampled faster. Rates go in steps of a tenth, so that the
    // resampler is not made anew for every small correction.
    const PcmFormat input{static_cast<int>(_frame->sample_rate * std::round(dRate * 10) / 10),
                          _frame->ch_layout.nb_channels};
    if (!_resampler || input != _resamplerInput) {
        _resampler =
            FFmpeg::NewResampler(input.iSampleRate, input.iChannels, static_cast<AVSampleFormat>(_frame->format),
                                 _output.iSampleRate, _output.iChannels, AV_SAMPLE_FMT_S16);
        _resamplerInput = input;
    }

    const std::size_t iStart = samples.size();
    const int iRoom =
        FFmpeg::Check(swr_get_out_samples(_resampler.get(), _frame->nb_samples), "Could not convert sound");
    samples.resize(iStart + std::size_t(iRoom) * _output.iChannels);
    auto* target = reinterpret_cast<std::uint8_t*>(samples.data() + iStart);
    const int iFrames =
        FFmpeg::Check(swr_convert(_resampler.get(), &target, iRoom,
                                  const_cast<const std::uint8_t**>(_frame->extended_data), _frame->nb_samples),
                      "Could not convert sound");
    samples.resize(iStart + std::size_t(iFrames) * _output.iChannels);
}
