/*
 * Wraps FFmpeg's C calls so that results become exceptions and objects have owners. Decoders are
 * made in two steps, NewDecoder and then OpenDecoder, so that stream parameters can be set in
 * between. InputFile opens a local file, picks one stream of the wanted type and hands out that
 * stream's packets until the end. Both ways in, NewDecoder and the InputFile constructor, first
 * make sure that logging is off.
 */
#include "playback/FFmpeg.h"

#include <QFile>

#include "playback/FfmpegInitializer.h"

void FfmpegInitializer::Initialize() {
    // Every lost packet would be a line on the terminal. Failures that matter come back as results.
    static std::once_flag initialized;
    std::call_once(initialized, [] { av_log_set_level(AV_LOG_QUIET); });
}

namespace FFmpeg {
namespace {
// The size of a picture comes from the network and decides how much is allocated.
constexpr std::int64_t kMaxPixels = std::int64_t{8192} * 8192;

// AVUNERROR turns a negated errno back into the positive one that FromErrno takes. FFmpeg's own
// codes, such as AVERROR_INVALIDDATA, are no errno values, so those that mean bad input are picked
// out first.
ErrorKind KindOfResult(int iResult) {
    switch (iResult) {
        case AVERROR_INVALIDDATA:
        case AVERROR_EOF:
        case AVERROR_STREAM_NOT_FOUND:
        case AVERROR(EINVAL): return ErrorKind::InvalidData;
        default: return Error::FromErrno(AVUNERROR(iResult), {}).Kind();
    }
}
}  // namespace

void Free::operator()(AVFormatContext* context) const {
    // A context has an input format once it is opened, and then closing must also release the
    // demuxer's state and its I/O. One that was merely allocated has neither.
    if (context->iformat) {
        avformat_close_input(&context);
    } else {
        avformat_free_context(context);
    }
}

void Free::operator()(AVIOContext* context) const {
    // avio_context_free leaves the buffer alone. It is read from the context because FFmpeg may
    // have replaced the one originally given.
    av_freep(static_cast<void*>(&context->buffer));
    avio_context_free(&context);
}

QString ErrorText(int iResult) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(iResult, text.data(), text.size());
    return QString::fromUtf8(text.data());
}

int Check(int iResult, const QString& sWhat, std::source_location where) {
    // Only negative results are failures; zero and above pass through, so the caller can use the
    // value, as the constructor of InputFile does with a stream index.
    if (iResult < 0) throw Error(KindOfResult(iResult), sWhat + ": " + ErrorText(iResult), nullptr, where);
    return iResult;
}

Ptr<AVFrame> NewFrame() {
    return Own(av_frame_alloc(), "Could not allocate AVFrame.");
}

Ptr<AVPacket> NewPacket() {
    return Own(av_packet_alloc(), "Could not allocate AVPacket.");
}

Ptr<AVPacket> NewPacket(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    auto packet = NewPacket();
    // Capping keeps the cast to int from wrapping round to a small or negative size. The refusal
    // throws before the copy below, which therefore always has room for prefix and bytes.
    const auto iSize = std::min<std::size_t>(prefix.size() + bytes.size(), INT_MAX);  // which FFmpeg refuses
    Check(av_new_packet(packet.get(), static_cast<int>(iSize)), "Could not allocate a packet");
    std::ranges::copy(bytes, std::ranges::copy(prefix, packet->data).out);
    return packet;
}

Ptr<AVCodecContext> NewDecoder(AVCodecID id) {
    FfmpegInitializer::Initialize();
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) throw Error(ErrorKind::Unsupported, QString("Unable to find decoder: %1").arg(avcodec_get_name(id)));
    auto context = Own(avcodec_alloc_context3(codec), "Could not allocate AVCodecContext.");
    // 67,108,864 pixels in all, whatever the shape: 16384 x 4096 just passes.
    context->max_pixels = kMaxPixels;
    return context;
}

void OpenDecoder(AVCodecContext& context) {
    if (const int iResult = avcodec_open2(&context, nullptr, nullptr); iResult < 0) {
        throw Error(ErrorKind::Unsupported, QString("Could not open decoder. Error=%1").arg(iResult));
    }
}

Ptr<SwrContext> NewResampler(int iFromRate, int iFromChannels, AVSampleFormat from, int iToRate, int iToChannels,
                             AVSampleFormat to) {
    AVChannelLayout fromLayout{};
    AVChannelLayout toLayout{};
    av_channel_layout_default(&fromLayout, iFromChannels);
    av_channel_layout_default(&toLayout, iToChannels);
    SwrContext* context = nullptr;
    swr_alloc_set_opts2(&context, &toLayout, to, iToRate, &fromLayout, from, iFromRate, 0, nullptr);
    auto resampler = Own(context, "Could not create FFmpeg resampling context.");
    Check(swr_init(context), "Could not convert sound");
    return resampler;
}

InputFile::InputFile(const QString& sPath, AVMediaType type) : _sPath(sPath) {
    FfmpegInitializer::Initialize();

    // Whatever a file is called or holds, it must not be taken for an address, a pattern or a play list.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,wav,image2,jpeg_pipe,mjpeg,png_pipe", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext* context = nullptr;
    const int iResult =
        avformat_open_input(&context, ("file:" + QFile::encodeName(sPath)).constData(), nullptr, &options);
    // Freed before the result is checked, since Check may throw.
    av_dict_free(&options);
    Check(iResult, "Could not open " + sPath);
    // Owned from here on, so a throw further down still closes the file. The stream found below
    // belongs to this context and lives no longer than it.
    _context.reset(context);

    Check(avformat_find_stream_info(context, nullptr), "Could not read " + sPath);
    _stream = context->streams[Check(av_find_best_stream(context, type, -1, -1, nullptr, 0),
                                     QString("No %1 in %2").arg(av_get_media_type_string(type), sPath))];
    for (AVStream* stream : std::span(context->streams, context->nb_streams)) {
        if (stream != _stream) stream->discard = AVDISCARD_ALL;
    }
}

std::chrono::duration<double> InputFile::Duration() const {
    // An unknown duration is a negative number in FFmpeg and becomes 0 here. A duration of 180000
    // in a time base of 1/90000 gives 2 s.
    return std::chrono::duration<double>(std::max<std::int64_t>(_stream->duration, 0) * av_q2d(_stream->time_base));
}

Ptr<AVCodecContext> InputFile::OpenStreamDecoder() const {
    auto decoder = NewDecoder(_stream->codecpar->codec_id);
    Check(avcodec_parameters_to_context(decoder.get(), _stream->codecpar), "Could not read " + _sPath);
    OpenDecoder(*decoder);
    return decoder;
}

Ptr<AVPacket> InputFile::Read() {
    // Packets of other streams can still turn up despite the discard setting. The loop's step
    // releases their data before the same packet is filled again. The end of the file gives null,
    // while other failures throw.
    for (auto packet = NewPacket();; av_packet_unref(packet.get())) {
        const int iResult = av_read_frame(_context.get(), packet.get());
        if (iResult == AVERROR_EOF) return nullptr;
        Check(iResult, "Could not read " + _sPath);
        if (packet->stream_index == _stream->index) return packet;
    }
}

}  // namespace FFmpeg
