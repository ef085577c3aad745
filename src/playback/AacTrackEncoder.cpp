/*
 * Turns a sound file into AAC packets on demand, pulled from the far end. `Next` asks the encoder;
 * when that lacks input, `FeedEncoder` takes a frame from the FIFO, after `ReadMore` and `Store`
 * have decoded and resampled enough to fill it. The FIFO is there because decoded blocks need not
 * have the encoder's frame size. At the end of the file the decoder, the resampler and the encoder
 * are drained in that order, or the last sound would be lost.
 */
#include "playback/AacTrackEncoder.h"

using FFmpeg::Check;

namespace {

constexpr auto kFailure = "Could not encode the sound";
constexpr int kFallbackSampleRate = 48'000;
constexpr int kBitsPerSample = 4;
constexpr int kMaxBitRatePerChannel = 96'000;

// A codec that lists no rates also gets the fallback, since the loop then does not run.
int SupportedRate(const AVCodec& codec, int iWanted) {
    for (const int* rate = codec.supported_samplerates; rate && *rate; ++rate) {
        if (*rate == iWanted) return iWanted;
    }
    return kFallbackSampleRate;
}

}  // namespace

AacTrackEncoder::AacTrackEncoder(const QString& sPath, std::chrono::duration<double> maxDuration)
    : _file(sPath, AVMEDIA_TYPE_AUDIO), _decoder(_file.OpenStreamDecoder()) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) throw Error(ErrorKind::Unsupported, "Unable to find encoder: aac");
    const int iRate = SupportedRate(*codec, _decoder->sample_rate);
    const int iChannels = std::min(_decoder->ch_layout.nb_channels, 2);

    _encoder = FFmpeg::Own(avcodec_alloc_context3(codec), "Could not allocate AVCodecContext.");
    _encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    _encoder->sample_rate = iRate;
    _encoder->time_base = {1, iRate};
    // The cap applies to each channel: 16,000 Hz mono gives 64,000 bit/s, while 48,000 Hz would
    // give 192,000 a channel, is held to 96,000, and makes 192,000 in stereo.
    _encoder->bit_rate = std::int64_t{std::min(iRate * kBitsPerSample, kMaxBitRatePerChannel)} * iChannels;
    _encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_channel_layout_default(&_encoder->ch_layout, iChannels);
    Check(avcodec_open2(_encoder.get(), nullptr, nullptr), kFailure);

    _resampler = FFmpeg::NewResampler(_decoder->sample_rate, _decoder->ch_layout.nb_channels, _decoder->sample_fmt,
                                      iRate, iChannels, _encoder->sample_fmt);
    // `frame_size` is known only once the encoder is open. It is just a starting size here, as the
    // FIFO grows when more is written.
    _fifo = FFmpeg::Own(av_audio_fifo_alloc(_encoder->sample_fmt, iChannels, _encoder->frame_size), kFailure);
    _iEnd = std::llround(maxDuration.count() * iRate);
}

FFmpeg::Ptr<AVPacket> AacTrackEncoder::Next() {
    auto packet = FFmpeg::NewPacket();
    int iResult = 0;
    while ((iResult = avcodec_receive_packet(_encoder.get(), packet.get())) == AVERROR(EAGAIN)) FeedEncoder();
    if (iResult == AVERROR_EOF) return nullptr;
    Check(iResult, kFailure);
    return packet;
}

void AacTrackEncoder::FeedEncoder() {
    while (!_bFileEnded && av_audio_fifo_size(_fifo.get()) < _encoder->frame_size) ReadMore();

    // Only the last frame may be short. With frames of 1,024 and an end at 2,500, a long file
    // gives 1,024, 1,024 and 452; the next count is zero, and the null frame then drains the
    // encoder.
    const auto iFrames = static_cast<int>(
        std::min<std::int64_t>({_encoder->frame_size, av_audio_fifo_size(_fifo.get()), _iEnd - _iPosition}));
    FFmpeg::Ptr<AVFrame> sound;  // none ends the track
    if (iFrames > 0) {
        sound = NewSound(iFrames);
        Check(av_audio_fifo_read(_fifo.get(), reinterpret_cast<void**>(sound->data), iFrames), kFailure);
        sound->pts = std::exchange(_iPosition, _iPosition + iFrames);
    }
    Check(avcodec_send_frame(_encoder.get(), sound.get()), kFailure);
}

void AacTrackEncoder::ReadMore() {
    const auto packet = _file.Read();
    // A file that was cut off inside a sample ends in a packet that does not decode, and is good up to there.
    avcodec_send_packet(_decoder.get(), packet.get());
    // The null packet at the end of the file starts the decoder's draining, so this loop also
    // fetches the frames it held back.
    for (const auto sound = FFmpeg::NewFrame(); avcodec_receive_frame(_decoder.get(), sound.get()) == 0;) {
        Store(sound.get());
    }
    _bFileEnded = !packet;
    if (_bFileEnded) Store(nullptr);
}

// Without sound, stores what the resampler has held back.
void AacTrackEncoder::Store(const AVFrame* sound) {
    const int iFrames = sound ? sound->nb_samples : 0;
    // The estimate is an upper bound and can be zero, but av_frame_get_buffer refuses a frame
    // without samples, hence the one more.
    const auto converted = NewSound(Check(swr_get_out_samples(_resampler.get(), iFrames), kFailure) + 1);
    const auto planes = sound ? const_cast<const std::uint8_t**>(sound->extended_data) : nullptr;
    const int iConverted =
        Check(swr_convert(_resampler.get(), converted->data, converted->nb_samples, planes, iFrames), kFailure);
    Check(av_audio_fifo_write(_fifo.get(), reinterpret_cast<void**>(converted->data), iConverted), kFailure);
}

FFmpeg::Ptr<AVFrame> AacTrackEncoder::NewSound(int iFrames) const {
    auto sound = FFmpeg::NewFrame();
    // Format, sample count and channel layout must be set before av_frame_get_buffer, which works
    // out the buffer's size from them.
    sound->format = _encoder->sample_fmt;
    sound->sample_rate = _encoder->sample_rate;
    sound->nb_samples = iFrames;
    Check(av_channel_layout_copy(&sound->ch_layout, &_encoder->ch_layout), kFailure);
    Check(av_frame_get_buffer(sound.get(), 0), kFailure);
    return sound;
}
