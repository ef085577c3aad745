/*
 * Plays an MJPEG stream with the work split between a reading thread, the renderer's thread and
 * the UI thread. `MjpegReader` puts pictures and the stream's end into an `Inbox` and calls the UI
 * thread, where `TakeNews` empties it and passes pictures to the renderer. The renderer reports
 * back through the same inbox to `TakeDecoded`, which updates size and frame count. A slow UI
 * thread skips pictures instead of queueing them, because the inbox holds just the newest. Each
 * start makes a new inbox, and calls that carry an older one are ignored.
 */
#include "streaming/mjpeg/MJPEGDecoder.h"

#include <mutex>

#include <QElapsedTimer>
#include <QTimer>
#include <utility>

#include "core/Reports.h"
#include "playback/JpegRenderer.h"
#include "streaming/StreamThread.h"
#include "streaming/mjpeg/MJPEG.h"

namespace {

/// Allows for the part headers, which are not counted.
constexpr double kProtocolOverhead = 1.03;
// Limits the calls for pictures to about 66 a second (1000 / 15).
constexpr auto kLeastHandOffInterval = 15ms;

}  // namespace

// Shared by pointer between the threads, so one that finishes late still writes to a living object
// after the decoder has let go of it. All the other fields are guarded by `mutex`.
struct MJPEGDecoder::Inbox {
    std::mutex mutex;
    QByteArray abFrame;  // the newest picture not yet taken
    std::int64_t lTotalReadBytes = 0;
    // A running total that also counts pictures overwritten in `abFrame` before the UI thread took
    // them.
    std::int64_t iReceived = 0;
    std::optional<QString> sEnd;  // why the stream ended, unless a picture has come since
    bool bRefused = false;
    bool bUnanswered = false;   // held back since log-ins got no answer
    bool bAskingAgain = false;  // refused, and asking again as the count lets it, with no picture or end since
    bool bNews = false;         // the UI thread has been called and has not taken it yet

    // From the renderer's thread.
    std::int64_t iDecoded = 0;  // not yet counted by the UI thread
    // Describes the last picture that was decoded; it has a meaning for the taker only when
    // `iDecoded` is above zero.
    QSize decodedSize;
    QString sDecodingError;
    bool bDecodedNews = false;
};

namespace {

/// Reads the stream on its own thread, and lets the UI thread know of each picture.
class MjpegReader final : public QObject {
public:
    MjpegReader(std::shared_ptr<MJPEGDecoder::Inbox> inbox, VideoDecoder::Dispatcher dispatch,
                std::function<void()> onNews)
        : _inbox(std::move(inbox)), _dispatch(std::move(dispatch)), _onNews(std::move(onNews)) {}

    // Has to run on the reader's own thread. `Deliver`, `Flush` and the timer then run there too,
    // which is why `_handedOn` and the private flags need no lock.
    void Start(QUrl uri, QString sUserName, QString sPassword) {
        // Must precede the reading: `Deliver` asks for the elapsed time, which is undefined for a
        // `QElapsedTimer` that was not started.
        _handedOn.start();
        _reading = MJPEG::StreamMjpeg(
            std::move(uri), std::move(sUserName), std::move(sPassword),
            [this](const QByteArray& abData, const QString& sError, std::int64_t lTotalReadBytes) {
                Deliver(abData, sError, lTotalReadBytes);
            },
            _stop, [this] { _bRefused = true; },
            [inbox = _inbox] {
                // Goes straight into the inbox without calling the UI thread; `IsAskingAgain`
                // looks it up when asked.
                const std::scoped_lock lock(inbox->mutex);
                inbox->bAskingAgain = true;
            },
            [this] { _bUnanswered = true; });
    }

    Task<> StopAsync() {
        // Cancelling comes first, or the wait below would last as long as the stream. The wait
        // itself keeps the reader alive while the reading can still call back into it.
        _stop.Cancel();
        if (_reading) co_await *std::exchange(_reading, std::nullopt);
    }

private:
    void Deliver(const QByteArray& abData, const QString& sError, std::int64_t lTotalReadBytes) {
        std::unique_lock lock(_inbox->mutex);
        _inbox->bAskingAgain = false;
        if (abData.isEmpty()) {
            _inbox->sEnd = sError;
            // `StreamMjpeg` calls `onRefused` or `onUnanswered` just before its last callback. The
            // flags wait in the reader until now, so that the UI thread sees them together with
            // the message.
            _inbox->bRefused = std::exchange(_bRefused, false);
            _inbox->bUnanswered = std::exchange(_bUnanswered, false);
        } else {
            _inbox->abFrame = abData;
            _inbox->lTotalReadBytes = lTotalReadBytes;
            ++_inbox->iReceived;
            // A picture after a reconnection cancels an end not yet taken, which would otherwise
            // mark a playing stream as failed.
            _inbox->sEnd.reset();
        }
        // A call or a timer is already on its way and will find what was just stored.
        if (_inbox->bNews || _bFlushWaiting) return;
        // A camera may send faster than a screen shows: the UI thread hears of pictures at its frame rate at most.
        if (const auto wait = kLeastHandOffInterval - std::chrono::milliseconds(_handedOn.elapsed()); wait > 0ms) {
            // A picture that comes 5 ms after the last hand-off waits 10 ms more; those that
            // arrive meanwhile replace it in the inbox.
            _bFlushWaiting = true;
            QTimer::singleShot(wait, this, [this] {
                _bFlushWaiting = false;
                Flush();
            });
            return;
        }
        _inbox->bNews = true;
        // The dispatcher is called without the mutex, so the UI thread does not run into a lock
        // still held here.
        lock.unlock();
        _handedOn.restart();
        _dispatch(_onNews);
    }

    void Flush() {
        {
            const std::scoped_lock lock(_inbox->mutex);
            if (_inbox->bNews || (_inbox->abFrame.isEmpty() && !_inbox->sEnd)) return;
            _inbox->bNews = true;
        }
        _handedOn.restart();
        _dispatch(_onNews);
    }

    const std::shared_ptr<MJPEGDecoder::Inbox> _inbox;
    const VideoDecoder::Dispatcher _dispatch;
    const std::function<void()> _onNews;
    const CancelToken _stop;
    std::optional<Task<>> _reading;
    bool _bRefused = false;
    bool _bUnanswered = false;
    QElapsedTimer _handedOn;
    bool _bFlushWaiting = false;
};

}  // namespace

MJPEGDecoder::MJPEGDecoder() = default;

MJPEGDecoder::~MJPEGDecoder() {
    // The base destructor cannot reach the override of `Dispose`, so the thread and the renderer
    // are let go here.
    StopReading();
}

void MJPEGDecoder::StartDecoding() {
    // Nothing clears `bStop`, so a disposed decoder cannot be started again.
    if (bStop->bValue()) return;
    VideoDecoder::StartDecoding();
    StopReading();
    // The counts and `_start` are reset together, because the rates divide totals by the time
    // since the start.
    _iDataReadCount = iFrameCount = 0;
    bCredentialsRefused = bCredentialsUnanswered = false;
    _start = std::chrono::steady_clock::now();
    // A call that comes after a restart finds another inbox, and is dropped.
    _inbox = std::make_shared<Inbox>();
    // The callback runs on the renderer's thread. It therefore uses its own copies of the inbox
    // and the dispatcher, and `this` is touched only in the call queued for the UI thread.
    _renderer = std::make_unique<JpegRenderer>(
        img, [this, inbox = _inbox, dispatch = coreDispatcher()](QSize size, const QString& sError) {
            std::unique_lock lock(inbox->mutex);
            if (size.isEmpty()) {
                inbox->sDecodingError = sError;
            } else {
                ++inbox->iDecoded;
                inbox->decodedSize = size;
            }
            // One queued call serves a whole batch: three pictures decoded before it runs leave
            // `iDecoded` at 3.
            if (std::exchange(inbox->bDecodedNews, true)) return;
            lock.unlock();
            dispatch([this, inbox] { TakeDecoded(inbox); });
        });
    auto reader = std::make_unique<MjpegReader>(_inbox, coreDispatcher(), [this, inbox = _inbox] { TakeNews(inbox); });
    // `StreamThread` takes over ownership, so this plain pointer is used just in work that runs on
    // that thread.
    auto* pReader = reader.get();
    _thread = std::make_unique<StreamThread>(std::move(reader), [pReader] { return pReader->StopAsync(); });
    // The address and credentials are copied here on the UI thread, to which the members belong.
    _thread->Post([pReader, uri = StreamingUri, sUserName = sUserName, sPassword = sPassword] {
        pReader->Start(uri, sUserName, sPassword);
    });
}

bool MJPEGDecoder::IsAskingAgain() const {
    if (!_inbox) return false;
    const std::scoped_lock lock(_inbox->mutex);
    return _inbox->bAskingAgain;
}

void MJPEGDecoder::Dispose(bool bDisposing) {
    // Sets `bStop` first, so calls already queued are dropped while the reading is being ended.
    VideoDecoder::Dispose(bDisposing);
    StopReading();
}

void MJPEGDecoder::StopReading() {
    _thread.reset();  // ends the reading on its own thread, without waiting for it
    // Calls still queued compare their inbox with this member and give up when it has changed.
    _inbox.reset();
    _renderer.reset();
}

void MJPEGDecoder::TakeNews(const std::shared_ptr<Inbox>& inbox) {
    if (inbox != _inbox) return;
    std::unique_lock lock(inbox->mutex);
    // Cleared under the same lock that empties the inbox, so a picture stored afterwards brings a
    // new call.
    inbox->bNews = false;
    const QByteArray abFrame = std::exchange(inbox->abFrame, {});
    const std::int64_t lTotalReadBytes = inbox->lTotalReadBytes;
    const std::int64_t iReceived = inbox->iReceived;
    const auto sEnd = std::exchange(inbox->sEnd, std::nullopt);
    const bool bRefused = std::exchange(inbox->bRefused, false);
    const bool bUnanswered = std::exchange(inbox->bUnanswered, false);
    lock.unlock();

    // The order matters when both are present: `OnFrame` marks the video as playing, and `OnEnd`
    // must have the last word.
    if (!abFrame.isEmpty()) OnFrame(abFrame, lTotalReadBytes, iReceived);
    if (sEnd) OnEnd(*sEnd, bRefused, bUnanswered);
}

void MJPEGDecoder::OnFrame(const QByteArray& abData, std::int64_t lTotalReadBytes, std::int64_t iReceived) {
    _abJPEG = abData;
    bVideoPlayStarted = true;
    lastFrameTime = std::chrono::steady_clock::now();
    // While paused, pictures are still received and kept in `_abJPEG`, but not decoded, so
    // `iFrameCount` stands still.
    if (!bPause->bValue()) _renderer->Render(abData);

    // Pictures that came while the UI thread was busy count too.
    if (iReceived / 10 > std::exchange(_iDataReadCount, iReceived) / 10) {
        // Reached when the total enters a new group of ten: going from 8 to 13 compares 1 with 0,
        // while 13 to 17 compares 1 with 1 and skips this.
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - _start;
        // 12,500,000 bytes in 10 s are 10 Mbit/s, and 10.3 with the overhead.
        fDataRateMbits = static_cast<float>(lTotalReadBytes * 8 / elapsed.count() / 1e6 * kProtocolOverhead);
        fFrameRate = static_cast<float>(iFrameCount / elapsed.count());
    }
}

void MJPEGDecoder::OnEnd(const QString& sError, bool bRefused, bool bUnanswered) {
    _abJPEG.clear();
    bVideoPlayStarted = false;
    bCredentialsRefused = bRefused;
    bCredentialsUnanswered = bUnanswered;
    // The user can put those right, or must wait.
    sVideoFailureInformation = bRefused || bUnanswered ? sError : "MJPEG error: " + sError;
}

void MJPEGDecoder::TakeDecoded(const std::shared_ptr<Inbox>& inbox) {
    if (inbox != _inbox) return;
    std::unique_lock lock(inbox->mutex);
    inbox->bDecodedNews = false;
    // Taking the count resets it to zero, so no picture is added to `iFrameCount` twice.
    const std::int64_t iDecoded = std::exchange(inbox->iDecoded, 0);
    const QSize size = inbox->decodedSize;
    const QString sError = std::exchange(inbox->sDecodingError, {});
    lock.unlock();

    if (!sError.isEmpty()) PCLUtility::AddLog(sError);
    // A batch of nothing but failures leaves the size and the status as they were.
    if (iDecoded == 0) return;
    iWidth = size.width();
    iHeight = size.height();
    iFrameCount += iDecoded;
    ShowStatus("", false);
}

void MJPEGDecoder::ShowStatus(const QString& sStatus, bool bLog) {
    if (!img || bDisposed) return;
    Guarded("Exception in ShowStatus:", [&] {
        if (StatusPropertySetter) StatusPropertySetter(sStatus);
        if (bLog) PCLUtility::AddLog(sStatus);
    });
}

QString MJPEGDecoder::VideoInfo() const {
    // Comparing with true covers both an empty value and false, so the total appears only while
    // video plays.
    if (bVideoPlayStarted != true) return VideoInfoBase();
    return VideoInfoBase() + NL + "Total JPEG frame #: " + QString::number(iFrameCount);
}

void MJPEGDecoder::LogSummary() {
    PCLUtility::AddLog("Total number of frames:" + QString::number(iFrameCount));
}

void MJPEGDecoder::StopRendering() {
    PCLUtility::AddLog("Nothing needs to be done in StopRendering for a MJPEG decoder.");
}
