#pragma once

#include "playback/FFmpeg.h"

/// Reads a sound file and gives it as AAC packets, one at a time, so that a file of any length takes little memory.
class AacTrackEncoder {
public:
    AacTrackEncoder(const QString& sPath, std::chrono::duration<double> maxDuration);

    /// The packets' times count sample frames.
    const AVCodecContext& Encoder() const { return *_encoder; }

    /// Null after the last.
    FFmpeg::Ptr<AVPacket> Next();

private:
    void FeedEncoder();
    void ReadMore();
    void Store(const AVFrame* sound);
    FFmpeg::Ptr<AVFrame> NewSound(int iFrames) const;

    FFmpeg::InputFile _file;
    FFmpeg::Ptr<AVCodecContext> _decoder;
    FFmpeg::Ptr<AVCodecContext> _encoder;
    FFmpeg::Ptr<SwrContext> _resampler;
    FFmpeg::Ptr<AVAudioFifo> _fifo;
    std::int64_t _iPosition = 0;
    std::int64_t _iEnd = 0;
    bool _bFileEnded = false;
};
