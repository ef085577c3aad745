/*
 * Shows a notice for a set time, with a media file's thumbnail if it has one. Each new notice
 * takes the place of the one before by cancelling its token, so an older task can neither hide it
 * nor change its picture.
 */
#include "controls/panels/UserControlMediaFileToastNotification.h"

#include "core/Reports.h"
#include "core/Retry.h"
#include "core/Shell.h"
#include "playback/Thumbnail.h"

namespace {

constexpr int kThumbnailSize = 300;

Task<std::optional<QImage>> ReadThumbnailAsync(const QString& sFile) {
    using enum ErrorKind;
    // These kinds of error are excluded from the retries.
    return Utility::RepeatTryAsync([=] { return GetThumbnailAsync(sFile, kThumbnailSize); },
                                   {.sStatementName = "sfMedia.GetThumbnailAsync",
                                    .atExcludedExceptions = {NotFound, Denied, Busy, InvalidData, Unsupported},
                                    .sCaller = "Show"});
}

}  // namespace

void UserControlMediaFileToastNotification::Show(const QString& sTitle, const QString& sContent, const QString& sfMedia,
                                                 int iDisplayDurationMS) {
    // Moves the work to this object's own thread; a caller already on that thread runs it at once.
    QMetaObject::invokeMethod(this, [=, this] {
        Detach(ShowAsync(sTitle, sContent, sfMedia, std::chrono::milliseconds(iDisplayDurationMS)),
               "Exception from Show()." + NL + " sContent: " + sContent);
    });
}

Task<> UserControlMediaFileToastNotification::ShowAsync(QString sTitle, QString sContent, QString sfMedia,
                                                        std::chrono::milliseconds duration) {
    // The destructor cancels this too, so the object is alive after each wait that was not cancelled.
    _superseded.Cancel();
    // The member and this copy share one token until the next notice replaces the member. If a
    // second notice comes 1 s into a 4 s one, the first one's wait ends there and does not hide
    // the second.
    const auto superseded = _superseded = {};

    Set(_sTitle, sTitle);
    Set(_sContent, PCLUtility::MaskSecrets(sContent));
    if (!sfMedia.isEmpty()) {
        Set(_sfMediaFile, sfMedia);
        // Cleared before the wait, so that the new file is not paired with the picture of the
        // earlier one.
        Set(_thumbnail, QImage());
        const auto thumbnail = co_await ReadThumbnailAsync(sfMedia);
        if (superseded.IsCancelled()) co_return;
        Set(_thumbnail, thumbnail.value_or(QImage()));
    }

    // Reached only after the thumbnail has been read or found missing, so the notice appears
    // complete.
    Set(_bShow, true);
    if (co_await Delay(duration, superseded)) Set(_bShow, false);
}

void UserControlMediaFileToastNotification::OnTapped() {
    if (HasFile()) Utility::LaunchFile(_sfMediaFile);
}
