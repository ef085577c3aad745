#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PlayerThread;
class VideoCanvas;

/// Decodes JPEG pictures on a thread of its own and presents them. Of those not yet decoded only the newest is kept.
class JpegRenderer {
public:
    /// Called on the renderer's thread after each picture: with its size, or with an empty size and the reason why it
    /// could not be decoded. The previous picture then stays.
    using Callback = std::function<void(QSize size, const QString& sError)>;

    /// The canvas may be null.
    JpegRenderer(std::shared_ptr<VideoCanvas> canvas, Callback onDecoded);
    /// Waits for the picture in work; there is no callback afterwards.
    ~JpegRenderer();

    /// Returns at once. With `bShow` false (a paused view) the picture is decoded but not presented.
    void Render(QByteArray abJPEG, bool bShow = true);

private:
    struct Job {
        QByteArray abJPEG;
        bool bShow;
    };

    void Run(std::stop_token stop);

    const std::shared_ptr<VideoCanvas> _canvas;
    const Callback _onDecoded;
    std::mutex _mutex;
    std::condition_variable_any _changed;
    std::optional<Job> _next;
    std::unique_ptr<PlayerThread> _thread;
};
