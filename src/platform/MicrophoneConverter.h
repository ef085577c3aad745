#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <memory>

struct SwrContext;

/// Turns what a capture device delivers into 8000 Hz mono 16-bit sound, for devices that refuse that format.
class MicrophoneConverter {
public:
    /// Throws for a format that cannot be converted.
    explicit MicrophoneConverter(const QAudioFormat& format);

    /// The bytes may end inside a frame; the rest is kept for the next call.
    QByteArray Convert(const QByteArray& bytes);

private:
    std::shared_ptr<SwrContext> _resampler;
    int _iBytesPerFrame;
    QByteArray _pending;
};
