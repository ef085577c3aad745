#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/Async.h"

namespace MJPEG {

/// Takes a JPEG picture with an empty message and the count of picture bytes read so far, or no bytes and the reason.
/// When it has thrown more than five times in a row it is given the picture again with its own failure's message.
using MJPEGCallback =
    std::function<void(const QByteArray& abData, const QString& sError, std::int64_t lTotalReadBytes)>;

/// Reads an MJPEG stream on the calling thread and hands each picture to `callback`.
///
/// The task ends after one callback without bytes when the stream cannot be opened, fails or ends, and without any
/// further callback when `stop` is cancelled. A stream that brings no picture for a long time is reported in the same
/// way and then opened anew. A camera that refuses the credentials is asked again until platform/logins/LogInRefusals.h
/// holds them back; then `onRefused` is called, before that last callback. `onAskingAgain` is called after each refusal
/// that is to be asked again: the camera has counted it, and the next log-in follows after a pause. Where the count
/// holds them back because log-ins with them got no answer, `onUnanswered` is called instead of `onRefused`.
Task<> StreamMjpeg(QUrl uri, QString sUserName, QString sPassword, MJPEGCallback callback, CancelToken stop,
                   std::function<void()> onRefused = {}, std::function<void()> onAskingAgain = {},
                   std::function<void()> onUnanswered = {});

}  // namespace MJPEG
