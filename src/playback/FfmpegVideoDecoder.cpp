#include "playback/FfmpegVideoDecoder.h"

#include "codec/NALUnit.h"
#include "playback/FFmpeg.h"

namespace {

// Each further thread delays every picture by one more, so they are used only where one core may not keep up.
constexpr std::int64_t kPixelsForOneThread = 4'200'000;
constexpr int kThreadsForLargePictures = 3;

// Joined between two key pictures, the H.265 decoder paints on grey. Streams without any are shown after this many.
constexpr int kPicturesHiddenBeforeKey = 100;

AVCodecID CodecID(VideoEncoding encoding) {
    switch (encoding) {
        case VideoEncoding::H264: return AV_CODEC_ID_H264;
        case VideoEncoding::H265: return AV_CODEC_ID_HEVC;
        case VideoEncoding::JPEG: return AV_CODEC_ID_MJPEG;
        default: return AV_CODEC_ID_NONE;
    }
}

// Set when a driver decodes but does not give the pictures back. The rebuilt players then decode in software.
std::atomic<bool> bHardwareFailed = false;

/// The graphics card that all decoders share, or null.
const AVBufferRef* HardwareDevice() {
    static const AVBufferRef* const device = [] {
        AVBufferRef* created = nullptr;
        if (QDir("/dev/dri").exists()) av_hwdevice_ctx_create(&created, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
        return created;
    }();
    return bHardwareFailed ? nullptr : device;
}

}  // namespace

struct FfmpegVideoDecoder::State {
    FFmpeg::Ptr<AVCodecContext> context;
    FFmpeg::Ptr<AVFrame> frame = FFmpeg::NewFrame();
    int iLastError = 0;
    int iToHide = 0;

    /// Takes the picture out of `frame`, and out of the graphics card if it is there.
    PicturePtr TakePicture() {
        if (frame->format != AV_PIX_FMT_VAAPI) return std::make_shared<Picture>(*frame);
        const auto copy = FFmpeg::NewFrame();
        iLastError = av_hwframe_transfer_data(copy.get(), frame.get(), 0);
        if (iLastError < 0) {
            bHardwareFailed = true;
            return nullptr;
        }
        av_frame_copy_props(copy.get(), frame.get());
        return std::make_shared<Picture>(*copy);
    }
};

FfmpegVideoDecoder::FfmpegVideoDecoder(VideoEncoding encoding, Options options)
    : _state(new State{FFmpeg::NewDecoder(CodecID(encoding))}) {
    AVCodecContext& context = *_state->context;
    if (const AVBufferRef* device = options.bAllowHardware ? HardwareDevice() : nullptr) {
        // FFmpeg itself falls back to software for a stream that the device refuses.
        context.hw_device_ctx = av_buffer_ref(device);
        context.hwaccel_flags |= AV_HWACCEL_FLAG_ALLOW_PROFILE_MISMATCH;
    } else if (std::int64_t(options.size.width()) * options.size.height() > kPixelsForOneThread) {
        context.thread_count = kThreadsForLargePictures;
    }
    // A damaged JPEG picture is better left out: the next does not depend on it.
    if (encoding == VideoEncoding::JPEG) context.err_recognition |= AV_EF_EXPLODE;
    if (encoding == VideoEncoding::H265) _state->iToHide = kPicturesHiddenBeforeKey;
    FFmpeg::OpenDecoder(context);
}

FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

bool FfmpegVideoDecoder::HasStartCode(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::span<const std::uint8_t> code) {
        return bytes.size() >= code.size() && std::ranges::equal(code, bytes.first(code.size()));
    };
    return startsWith(H264::START_CODE) || startsWith(std::span(H264::START_CODE).subspan(1));
}

PicturePtr FfmpegVideoDecoder::Decode(std::span<const std::uint8_t> bytes) {
    State& state = *_state;
    state.iLastError = 0;
    if (bytes.empty()) return nullptr;

    std::span<const std::uint8_t> prefix;
    if (state.context->codec_id != AV_CODEC_ID_MJPEG && !HasStartCode(bytes)) prefix = H264::START_CODE;
    state.iLastError = avcodec_send_packet(state.context.get(), FFmpeg::NewPacket(bytes, prefix).get());

    // A picture left in the decoder would make it refuse the next packet, so all are taken and the newest counts.
    PicturePtr picture;
    while (avcodec_receive_frame(state.context.get(), state.frame.get()) == 0) {
        if (state.frame->key_frame) state.iToHide = 0;
        if (state.iToHide > 0) {
            --state.iToHide;
        } else {
            picture = state.TakePicture();
        }
    }
    return picture;
}

QString FfmpegVideoDecoder::LastError() const {
    return _state->iLastError < 0 ? FFmpeg::ErrorText(_state->iLastError) : QString();
}

bool FfmpegVideoDecoder::Reorders() const {
    return _state->context->has_b_frames > 0;
}
