/*
 * On arrival, asks for an MP4 file, opens a player on the page's canvas and keeps it while the
 * page is shown. Cancelling the picker goes straight back to the previous page.
 */
#include "pages/settings/spare/PlayVideoFile.h"

#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Reports.h"

Task<> PlayVideoFile::OnNavigatedTo(NavigationEvent) {
    try {
        const QString sPath = co_await Utility::PickAsync({.startLocation = PickerRequest::Location::Videos,
                                                           .extensions = {".mp4"},
                                                           .sSettingsIdentifier = App::sMediaFileLocationIdentifier});
        if (sPath.isEmpty()) co_return GoBack();
        auto player = co_await MediaFilePlayer::OpenAsync(sPath, _canvas);
        // The user may have left during either wait, after OnNavigatingFrom has already reset
        // _player; the new player is then dropped with this local variable instead of being kept
        // by a page that is gone from view.
        if (IsCurrent()) _player = std::move(player);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::Denied) {
            Utility::ShowMessageAsync(
                "Unable to open an MP4 file.  Please report this error if it keeps happening.  Error:" + MessageOf(ex));
        } else {
            Utility::LogMessageJsonExAsynch("Exception in OnNavigatedTo() of PlayVideoFile:", ex);
        }
    }
}
