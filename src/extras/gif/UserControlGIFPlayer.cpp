/*
 * Shows one GIF file at a time, each playback ending with its cancel token.
 */
#include "extras/gif/UserControlGIFPlayer.h"

#include "extras/gif/GIFUtility.h"

void UserControlGIFPlayer::SetFile(const QString& sfGIF) {
    _sfGIF = sfGIF;
    // A cancelled token stays cancelled, so the next playback gets a new one.
    std::exchange(_bDisposed, {}).Cancel();
    if (!sfGIF.isEmpty()) GIF::GIFUtility::PlayGIFAsync(sfGIF, *this, _bDisposed, true);
    emit fileChanged();
}

QString UserControlGIFPlayer::sError() const {
    return GIF::GIFUtility::sPlayGIFError;
}

void UserControlGIFPlayer::Stop() {
    _bDisposed.Cancel();
    SetImage({});
}

void UserControlGIFPlayer::itemChange(ItemChange change, const ItemChangeData& data) {
    // Leaving the window ends playback for good, until `SetFile` is called again.
    if (change == ItemSceneChange && !data.window) _bDisposed.Cancel();
    StillImage::itemChange(change, data);
}
