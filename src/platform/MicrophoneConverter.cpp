#include "platform/MicrophoneConverter.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include "platform/Error.h"
#include "platform/Microphone.h"

namespace {

AVSampleFormat SampleFormat(const QAudioFormat& format) {
    switch (format.sampleFormat()) {
        case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
        case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
        case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
        case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
        default: return AV_SAMPLE_FMT_NONE;
    }
}

}  // namespace

MicrophoneConverter::MicrophoneConverter(const QAudioFormat& format) : _iBytesPerFrame(format.bytesPerFrame()) {
    AVChannelLayout from{};
    AVChannelLayout mono{};
    av_channel_layout_default(&from, format.channelCount());
    av_channel_layout_default(&mono, 1);
    SwrContext* context = nullptr;
    if (format.isValid()) {
        swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, Microphone::kSampleRate, &from, SampleFormat(format),
                            format.sampleRate(), 0, nullptr);
    }
    _resampler.reset(context, [](SwrContext* owned) { swr_free(&owned); });
    if (!context || swr_init(context) < 0) {
        throw Error(ErrorKind::Unsupported, "The microphone's sound format is not supported.");
    }
}

QByteArray MicrophoneConverter::Convert(const QByteArray& bytes) {
    constexpr qsizetype kBytesPerSample = sizeof(std::int16_t);
    _pending += bytes;
    const auto iFrames = static_cast<int>(_pending.size() / _iBytesPerFrame);
    const int iRoom = std::max(0, swr_get_out_samples(_resampler.get(), iFrames));

    QByteArray abPCM(iRoom * kBytesPerSample, Qt::Uninitialized);
    auto* target = reinterpret_cast<std::uint8_t*>(abPCM.data());
    const auto* source = reinterpret_cast<const std::uint8_t*>(_pending.constData());
    abPCM.truncate(std::max(0, swr_convert(_resampler.get(), &target, iRoom, &source, iFrames)) * kBytesPerSample);
    _pending = _pending.sliced(qsizetype(iFrames) * _iBytesPerFrame);
    return abPCM;
}
