#pragma once

// FFmpeg's headers with owning pointers and failures as `Error`s. Only for the sources of this folder.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/hwcontext.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <source_location>
#include <span>

#include "platform/Error.h"

namespace FFmpeg {

struct Free {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
    void operator()(AVBSFContext* filter) const { av_bsf_free(&filter); }
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(SwrContext* context) const { swr_free(&context); }
    void operator()(SwsContext* context) const { sws_freeContext(context); }
    void operator()(AVFormatContext* context) const;
    void operator()(AVIOContext* context) const;
};

template <typename T>
using Ptr = std::unique_ptr<T, Free>;

/// Takes over a new object; throws with the message when there is none.
template <typename T>
Ptr<T> Own(T* object, const char* sMessage, std::source_location where = std::source_location::current()) {
    if (!object) throw Error(ErrorKind::Other, sMessage, nullptr, where);
    return Ptr<T>(object);
}

QString ErrorText(int iResult);

/// Passes a result on, or throws "`sWhat`: FFmpeg's text" for a negative one.
int Check(int iResult, const QString& sWhat, std::source_location where = std::source_location::current());

Ptr<AVFrame> NewFrame();
Ptr<AVPacket> NewPacket();

/// A packet holding a copy of `prefix` and `bytes`, with the padding that decoders read into.
Ptr<AVPacket> NewPacket(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix = {});

/// Makes a decoder; `OpenDecoder` starts it once it has been configured.
Ptr<AVCodecContext> NewDecoder(AVCodecID id);
void OpenDecoder(AVCodecContext& context);

/// A converter between two kinds of sound, each with the usual layout for its number of channels.
Ptr<SwrContext> NewResampler(int iFromRate, int iFromChannels, AVSampleFormat from, int iToRate, int iToChannels,
                             AVSampleFormat to);

/// A local file in one of the formats that the app writes, opened for one of its streams.
class InputFile {
public:
    /// Throws when the file cannot be read or has no stream of this type.
    InputFile(const QString& sPath, AVMediaType type);

    AVStream& Stream() const { return *_stream; }
    std::chrono::duration<double> Duration() const;
    Ptr<AVCodecContext> OpenStreamDecoder() const;

    /// The stream's next packet; null at the end of the file.
    Ptr<AVPacket> Read();

private:
    QString _sPath;
    Ptr<AVFormatContext> _context;
    AVStream* _stream = nullptr;
};

}  // namespace FFmpeg
