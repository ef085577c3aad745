// The wall's command bar and keys.

#include <QKeyEvent>

#include "cameraview/recording/RecordingWatchDog.h"
#include "controls/AppWindow.h"
#include "controls/Commands.h"
#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "pages/multiview/MultiView.h"
#include "streaming/VideoDecoder.h"

bool MultiView::OnKeyUp(const QKeyEvent& event) {
    // Escape and the Back key are the window's, as on every page.
    if (event.key() != Qt::Key_Backspace || Window()->IsEditingText()) return ViewingPage::OnKeyUp(event);
    // Reached just when no text is being edited, where Backspace has to delete a character
    // instead.
    GoBack();
    return true;
}

void MultiView::abbBack_Click() {
    // Back has two steps: from a single camera to the grid, and from the grid to the previous
    // page.
    if (!_bSingleDeviceFullScreen) return GoBack();
    Guarded("Exception in ApplicationBarIconButtonMultiview_Click: ", [this] { abbRestoreMultiView_Click(); });
}

// Brings the grid back and undoes what was done to the single view, including its digital zoom. It
// runs over the cells without asking which one was alone.
void MultiView::abbRestoreMultiView_Click() {
    Set(_cellAlone, nullptr);
    for (const auto& cell : _cells) {
        cell->View()->SetFullScreen(false);
        cell->View()->ResetDigitalPTZ();
    }
    _bSingleDeviceFullScreen = false;
}

void MultiView::abbMuteAll_Click() {
    for (const auto& cell : _cells) {
        // Applies to the views that are there now. Unlike the video info, the choice is not kept
        // for a view added later.
        cell->View()->SetIsMuted(true);
        PCLUtility::AddLog("Muted " + cell->View()->sDeviceName());
    }
}

void MultiView::abbSnapshot_Click() {
    for (const auto& cell : _cells) cell->View()->TakeSnapshot();
}

void MultiView::abtbVideoInfo_Click() {
    // Stored as well as passed on, because AddNewView reads it for a view that replaces another.
    Set(_bShowVideoInfo, !_bShowVideoInfo);
    for (const auto& cell : _cells) cell->View()->SetShowVideoInfo(_bShowVideoInfo);
}

void MultiView::abbRecord_Click() {
    // Set reports whether the value changed, so a second press during a recording starts nothing.
    if (!Set(_bRecording, true)) return;
    _recordingStopped = {};
    RunCommand(RecordingWatchDogAsync(_recordingStopped), "Exception from RecordingWatchDogAsync():");
}

// Starts the recordings and then refreshes the status text about once a second. Both the stop
// button and leaving the page cancel the token, which makes the delay return false and ends the
// loop.
Task<> MultiView::RecordingWatchDogAsync(CancelToken stopped) {
    const auto self = shared_from_this();
    QElapsedTimer recorded;
    recorded.start();
    Set(_sRecordingStatus, XRUtils::GetString("preparing_"));
    for (const auto& cell : _cells) cell->View()->StartRecording();

    while (co_await Delay(1s, stopped)) {
        // The time comes from the clock, not from counting passes, so late passes do not add up to
        // an error.
        Set(_sRecordingStatus, XRUtils::GetString("video_recording_") +
                                   RecordingWatchDog::ElapsedText(std::chrono::milliseconds(recorded.elapsed())));
    }
}

void MultiView::abbStopRecording_Click() {
    Set(_bRecording, false);
    _recordingStopped.Cancel();
    // The recordings are finished side by side; none waits for another.
    for (const auto& cell : _cells) Detach(cell->View()->StopRecordingAsync());
}

void MultiView::abbSetting_Click() {
    // The options page finds the layout by this identifier. Before a layout is loaded there is
    // none to pass.
    if (_mvc) return Navigate(PageId::MultiViewOptions, _mvc->guid);
    Utility::ShowMessageAsync(
        "Sorry, but unable to retrieve the current multi-view configuration.  Please report this error.");
}

// Gathers the app's log and the log of each view's decoder into one text and shows it. A view
// without a decoder still gets a line, so the entries match the cells in number and order.
void MultiView::abbEmailLog_Click() {
    Guarded("Exception in abbEmailLog_Click():", [this] {
        const QString sRule = "*********************";
        QStringList lines{Utility::GetAppNameVer(), PCLUtility::GetLog(), QString(),
                          "Child view count: " + QString::number(_cells.size())};
        for (const auto& cell : _cells) {
            if (const auto decoder = cell->View()->decoder()) {
                decoder->LogSummary();
                lines << QString() << sRule << cell->View()->sDeviceName() << sRule << decoder->debugLogger->GetLog();
            } else {
                lines << "Decoder is null for this window.";
            }
        }
        ucTextForEmail()->Show(lines.join(NL));
    });
}
