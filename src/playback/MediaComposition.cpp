/*
 * Joins the video of one file and the sound of another into an MP4 on a worker. Render copies the
 * video packets undecoded, takes AAC packets from the encoder and merges both by decoding time
 * into an OutputFile. That class needs its calls in order: AddStream and the codec parameters of
 * both streams, then Begin, Append for the packets, and Commit last. An exception on the way skips
 * Commit, so the destination keeps what it held.
 */
#include "playback/MediaComposition.h"

#include <QSaveFile>

#include "core/Retry.h"
#include "platform/Async.h"
#include "playback/AacTrackEncoder.h"

using FFmpeg::Check;

namespace {

/// An MP4 file that takes its name only when it is complete. FFmpeg writes through Qt, for the sake of that.
class OutputFile {
public:
    // Without a Qt buffer in between, a failed write shows up in Write at once, while errno still
    // tells the reason.
    explicit OutputFile(const QString& sPath) : _file(sPath), _sFailure("Could not write " + sPath) {
        if (!_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw Error::FromErrno(errno, _sFailure);
        AVFormatContext* context = nullptr;
        Check(avformat_alloc_output_context2(&context, nullptr, "mp4", nullptr), _sFailure);
        _context.reset(context);

        constexpr int kBufferSize = 256 * 1024;
        // The buffer must come from av_malloc, because FFmpeg may free it and put another in its
        // place.
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
        if (!buffer) throw std::bad_alloc();
        _io = FFmpeg::Own(avio_alloc_context(buffer, kBufferSize, 1, &_file, nullptr, Write, Seek), "Out of memory.");
        context->pb = _io.get();
    }

    // The time base is only a wish: avformat_write_header may choose another, which is why Append
    // converts.
    AVStream& AddStream(AVRational timeBase) {
        AVStream* stream = avformat_new_stream(_context.get(), nullptr);
        if (!stream) throw std::bad_alloc();
        stream->time_base = timeBase;
        return *stream;
    }

    void Begin() { Check(avformat_write_header(_context.get(), nullptr), _sFailure); }

    // Changes the packet in place. Packets must arrive in decoding order across both streams,
    // because av_write_frame does not interleave them.
    void Append(AVPacket& packet, AVRational timeBase, const AVStream& stream) {
        av_packet_rescale_ts(&packet, timeBase, stream.time_base);
        packet.stream_index = stream.index;
        // The muxer refuses two samples of one time, which a camera's clock can give.
        std::int64_t& iLast = _lastTimes.try_emplace(stream.index, INT64_MIN).first->second;
        // Each decoding time is at least one more than the last of its stream: 100, 100, 101
        // become 100, 101, 102. The presentation time is then raised where needed, as it may not
        // lie before the decoding time.
        iLast = packet.dts = std::max(packet.dts, iLast + 1);
        packet.pts = std::max(packet.pts, packet.dts);
        Check(av_write_frame(_context.get(), &packet), _sFailure);
    }

    // The trailer holds the index of the MP4 and must be in the file before QSaveFile renames its
    // temporary file to the destination. Without a commit the temporary file is discarded.
    void Commit() {
        Check(av_write_trailer(_context.get()), _sFailure);
        if (!_file.commit()) throw Error::FromErrno(errno, _sFailure);
    }

private:
    static int Write(void* file, std::uint8_t* data, int iSize) {
        // Set beforehand for a short write that leaves errno alone; AVERROR(0) would not be an
        // error at all.
        errno = EIO;
        return static_cast<QSaveFile*>(file)->write(reinterpret_cast<char*>(data), iSize) == iSize ? iSize
                                                                                                   : AVERROR(errno);
    }

    // The muxer goes back to fill in sizes it learns late, so it needs absolute seeks. Other
    // requests, such as FFmpeg's question for the file size, are refused.
    static std::int64_t Seek(void* file, std::int64_t iOffset, int iWhence) {
        return iWhence == SEEK_SET && static_cast<QSaveFile*>(file)->seek(iOffset) ? iOffset : AVERROR(EIO);
    }

    // Members are destroyed from the last to the first: the context goes before the I/O object it
    // points to, and that before the file it writes to.
    QSaveFile _file;
    const QString _sFailure;
    FFmpeg::Ptr<AVIOContext> _io;
    FFmpeg::Ptr<AVFormatContext> _context;
    std::map<int, std::int64_t> _lastTimes;
};

void Render(const MediaComposition& composition, const QString& sDestination) {
    FFmpeg::InputFile video(composition.Clip.sPath, AVMEDIA_TYPE_VIDEO);
    const AVCodecParameters& format = *video.Stream().codecpar;
    if (format.width <= 0 || format.height <= 0) {
        throw Error(ErrorKind::InvalidArgument, "MediaEncodingProfile must have valid Width and Height");
    }
    AacTrackEncoder audio(composition.AudioTrack.sPath, video.Duration());
    const AVRational videoTime = video.Stream().time_base;
    const AVRational audioTime = audio.Encoder().time_base;

    // Opened after both inputs, so that a bad input fails before an output is begun.
    OutputFile output(sDestination);
    AVStream& videoStream = output.AddStream(videoTime);
    AVStream& audioStream = output.AddStream(audioTime);
    Check(avcodec_parameters_copy(videoStream.codecpar, &format), "Could not describe the video");
    Check(avcodec_parameters_from_context(audioStream.codecpar, &audio.Encoder()), "Could not describe the sound");
    output.Begin();

    auto picture = video.Read();
    auto sound = audio.Next();
    while (picture || sound) {
        // Takes whichever packet is due first, the video on a tie, and the remaining track once
        // the other has ended. The time bases differ: a picture at 3000/90000 s (33 ms) waits for
        // sound at 1024/48000 s (21 ms).
        if (picture && (!sound || av_compare_ts(picture->dts, videoTime, sound->dts, audioTime) <= 0)) {
            output.Append(*picture, videoTime, videoStream);
            picture = video.Read();
        } else {
            output.Append(*sound, audioTime, audioStream);
            sound = audio.Next();
        }
    }
    output.Commit();
}

}  // namespace

Task<MediaClip> MediaClip::CreateFromFileAsync(QString sPath) {
    return RunOnWorker([sPath] { return MediaClip{sPath, FFmpeg::InputFile(sPath, AVMEDIA_TYPE_VIDEO).Duration()}; });
}

Task<BackgroundAudioTrack> BackgroundAudioTrack::CreateFromFileAsync(QString sPath) {
    return RunOnWorker([sPath] {
        // Opened only as a test: a file without usable sound throws here and not later during
        // rendering.
        FFmpeg::InputFile(sPath, AVMEDIA_TYPE_AUDIO).OpenStreamDecoder();
        return BackgroundAudioTrack{sPath};
    });
}

Task<> MediaComposition::RenderToFileAsync(QString sDestination) const {
    // Works on a copy, so the composition may be changed or destroyed before the task ends.
    return RunOnWorker([composition = *this, sDestination] { Render(composition, sDestination); });
}

Task<bool> Utility::RenderToFile(MediaComposition composition, QString sfMP4Final) {
    // Each call of the lambda renders from the beginning into a new OutputFile, so nothing of a
    // failed try is carried over.
    return RepeatTryActionAsync([composition, sfMP4Final] { return composition.RenderToFileAsync(sfMP4Final); },
                                {.sStatementName = "await composition.RenderToFileAsync",
                                 .atExcludedExceptions = {ErrorKind::NotFound, ErrorKind::Busy, ErrorKind::Denied,
                                                          ErrorKind::DiskFull, ErrorKind::InvalidData},
                                 .sCaller = "RenderToFile"});
}
