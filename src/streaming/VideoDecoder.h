#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <source_location>

#include <QByteArray>
#include <QUrl>

#include "core/AtomicBool.h"
#include "streaming/RecordingState.h"
#include "streaming/TransportProtocol.h"

class DebugLogger;

/// What a view needs of a stream, whatever its kind. Set the members, call `StartDecoding`, and later `Dispose`
/// (destruction does that too).
///
/// A decoder belongs to the UI thread: all its members are read and written there, and its callbacks come there.
/// Its own threads reach it only through `coreDispatcher`, and share only the log and the flags.
class VideoDecoder {
public:
    /// Queues a call for the UI thread, from any thread. The call is dropped once the decoder has been disposed.
    using Dispatcher = std::function<void(std::function<void()>)>;

    VideoDecoder();
    virtual ~VideoDecoder();

    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Returns at once; `bVideoPlayStarted` and the status tell how it goes.
    virtual void StartDecoding();
    /// Ends the stream for good, without waiting for the camera. No callback comes afterwards. Without
    /// `bDisposing`, a stream that has played counts as a good experience of the user's.
    virtual void Dispose(bool bDisposing = true);
    /// Lets go of the players' sources; reception goes on.
    virtual void StopRendering() = 0;

    virtual void ShowStatus(const QString& sStatus, bool bLog) = 0;
    /// A few lines about the stream, for the user.
    virtual QString VideoInfo() const = 0;
    /// Writes the decoder's state to its log.
    virtual void LogSummary() = 0;

    void AddLog(const QString& sEntry) const;
    /// These two make error reports.
    static void LogMessage(const QString& sMessage);
    static void LogException(const QString& sMessage, const std::exception& ex,
                             std::source_location where = std::source_location::current());

    Dispatcher coreDispatcher() const;

    // Set before the start.
    QUrl StreamingUri;
    QString sUserName;
    QString sPassword;
    TransportProtocol transportProtocol = TransportProtocol::HTTP;
    std::function<void(const QString& sStatus)> StatusPropertySetter;
    std::function<void()> UpdateAudioVolume;
    /// A view replaces these two by its own flags.
    std::shared_ptr<AtomicBool> bPause = std::make_shared<AtomicBool>(false);
    std::shared_ptr<AtomicBool> bRun = std::make_shared<AtomicBool>(true);

    // Kept by the decoder.
    const std::shared_ptr<DebugLogger> debugLogger;
    const std::shared_ptr<AtomicBool> bStop = std::make_shared<AtomicBool>(false);
    bool bDisposed = false;
    /// No value until the video plays (true) or has failed (false), and again while it reconnects.
    std::optional<bool> bVideoPlayStarted;
    QString sVideoFailureInformation;
    /// A message waiting for the view, which clears it.
    QString sMessage;
    QString sVideoStreamPath;
    /// The camera's numeric address, once connected.
    QString sIPAddress;
    int iWidth = 0;
    int iHeight = 0;
    float fDataRateMbits = 0;
    float fFrameRate = 0;
    /// The latest picture of a JPEG stream.
    QByteArray _abJPEG;
    RecordingState eRecordingState = RecordingState::Idle;
    bool bEnableAudioInRecording = false;

protected:
    /// Frame rate, data rate and resolution while video plays; else why it does not.
    QString VideoInfoBase() const;
};

/// A number with up to so many decimals and no trailing zeros.
QString Rounded(double dValue, int iDecimals);
