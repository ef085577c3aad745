#include "streaming/mjpeg/MJPEG.h"

#include <QDeadlineTimer>

#include "core/Reports.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/mjpeg/HTTPStream.h"
#include "streaming/mjpeg/MultipartParser.h"

namespace MJPEG {
namespace {

constexpr auto kPictureTimeout = 1116s;
constexpr unsigned kSilentCallbackFailures = 5;
/// Between a refusal of the credentials and the next try.
constexpr auto kRefusalPause = 2s;

/// Hands on pictures until `stop`. Every other end is thrown; the lack of pictures as `ErrorKind::TimedOut`.
Task<> ReadFramesAsync(std::shared_ptr<HttpBodyStream> stream, MJPEGCallback callback, CancelToken stop) {
    MultipartParser parser;
    QDeadlineTimer nextImage(Scaled(kPictureTimeout));
    unsigned uiTrialCount = 0;
    while (!stop.IsCancelled()) {
        if (nextImage.hasExpired()) throw Error(ErrorKind::TimedOut, "No picture has come.");
        const std::optional<QByteArray> frame = parser.NextFrame();
        if (!frame) {
            const QByteArray bytes = co_await stream->ReadAsync();
            if (bytes.isEmpty()) throw Error(ErrorKind::EndOfStream, "The camera has ended the stream.");
            parser.Append(bytes);
            continue;
        }
        try {
            callback(*frame, {}, parser.TotalReadBytes());
            nextImage.setRemainingTime(Scaled(kPictureTimeout));
            uiTrialCount = 0;
        } catch (const std::exception& ex) {
            if (++uiTrialCount > kSilentCallbackFailures) callback(*frame, MessageOf(ex), 0);
        }
    }
}

}  // namespace

Task<> StreamMjpeg(QUrl uri, QString sUserName, QString sPassword, MJPEGCallback callback, CancelToken stop,
                   std::function<void()> onRefused, std::function<void()> onAskingAgain,
                   std::function<void()> onUnanswered) {
    const LogInRefusals::LogIn login = LogInRefusals::LogInOf(uri, sUserName, sPassword);
    for (bool bReconnect = true; bReconnect && !stop.IsCancelled();) {
        const auto httpStream = co_await HTTPStream::GetHTTPStreamAsync(
            uri, sUserName, sPassword, {.cancel = stop, .readTimeout = Scaled(kPictureTimeout)});
        QString sError = httpStream->sError;
        if (httpStream->bCredentialsUnanswered) {
            // Nothing was refused: the count lets the credentials go again after a while, or after an acceptance.
            if (onUnanswered) onUnanswered();
            callback({}, sError, 0);
            co_return;
        }
        if (httpStream->bCredentialsRefused) {
            // The count alone says when to stop: it also hears the camera's other paths, which may spend the tries
            // while this one pauses, and the user, who may give them back.
            const auto mayAsk = [&] { return LogInRefusals::TurnOf(login) != LogInRefusals::Turn::HeldBack; };
            if (!httpStream->bCredentialsHeldBack && mayAsk()) {
                if (onAskingAgain) onAskingAgain();
                if (!co_await Delay(Scaled(kRefusalPause), stop)) co_return;
                if (mayAsk()) continue;
            }
            if (onRefused) onRefused();
            callback({}, sError, 0);
            co_return;
        }
        bReconnect = false;
        try {
            if (httpStream->stream) co_await ReadFramesAsync(httpStream->stream, callback, stop);
        } catch (const std::exception& ex) {
            bReconnect = KindOf(ex) == ErrorKind::TimedOut;
            sError = bReconnect ? "Timeout expired. Trying to reconnect..." : MessageOf(ex);
            if (!stop.IsCancelled()) PCLUtility::AddLogEx(ex);
        }
        httpStream->Dispose();
        if (!stop.IsCancelled()) callback({}, sError, 0);
    }
}

}  // namespace MJPEG
