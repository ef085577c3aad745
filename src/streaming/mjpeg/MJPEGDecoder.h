#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QSize>

#include "platform/Async.h"
#include "streaming/VideoDecoder.h"

class JpegRenderer;
class VideoCanvas;

/// Plays MJPEG over HTTP. Cutting the stream into pictures is little more than copying, and is done on the UI thread;
/// they are decoded on a thread of their own. When the stream breaks, `bVideoPlayStarted` turns false and it is for the
/// owner to start anew.
class MJPEGDecoder final : public VideoDecoder {
public:
    MJPEGDecoder();
    ~MJPEGDecoder() override;

    void StartDecoding() override;
    void Dispose(bool bDisposing = true) override;
    void StopRendering() override;
    void ShowStatus(const QString& sStatus, bool bLog) override;
    QString VideoInfo() const override;
    void LogSummary() override;

    /// Where the pictures are shown. Set before the start.
    std::shared_ptr<VideoCanvas> img;
    /// The number of pictures shown.
    std::int64_t iFrameCount = 0;
    /// When the last picture was received. A camera that falls silent does not break the stream.
    std::chrono::steady_clock::time_point lastFrameTime;

private:
    void OnFrame(const QByteArray& abData, const QString& sError, std::int64_t lTotalReadBytes);
    void OnDecoded(QSize size, const QString& sError);
    void StopReading();

    CancelToken _stop;
    std::optional<Task<>> _reading;
    std::unique_ptr<JpegRenderer> _renderer;
    std::int64_t _iDataReadCount = 0;
    std::chrono::steady_clock::time_point _start;
};
