#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QSize>

#include "platform/Async.h"
#include "streaming/VideoDecoder.h"

class JpegRenderer;
class StreamThread;
class VideoCanvas;

/// Plays MJPEG over HTTP. The stream is read and cut into pictures on a thread of its own, and the pictures are
/// decoded on another; the UI thread is handed only whole pictures, and of those only the newest. When the stream
/// breaks, `bVideoPlayStarted` turns false and it is for the owner to start anew.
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
    /// The camera has refused the user name or password, several times: asking again would only count as another
    /// failed log-in.
    bool bCredentialsRefused = false;
    /// The count holds the credentials back for log-ins that got no verdict, and lets them go again by itself after a
    /// while; `sVideoFailureInformation` says so.
    bool bCredentialsUnanswered = false;
    /// The camera has refused the credentials, and is asked again for as long as the count lets it: the camera has
    /// counted each refusal, and a new decoder would cut short a log-in that it counts too.
    bool IsAskingAgain() const;

    /// What the stream's thread has for the UI thread.
    struct Inbox;

private:
    void TakeNews(const std::shared_ptr<Inbox>& inbox);
    void OnFrame(const QByteArray& abData, std::int64_t lTotalReadBytes, std::int64_t iReceived);
    void OnEnd(const QString& sError, bool bRefused, bool bUnanswered);
    void TakeDecoded(const std::shared_ptr<Inbox>& inbox);
    void StopReading();

    std::shared_ptr<Inbox> _inbox;
    std::unique_ptr<StreamThread> _thread;
    std::unique_ptr<JpegRenderer> _renderer;
    std::int64_t _iDataReadCount = 0;
    std::chrono::steady_clock::time_point _start;
};
