// The wall's arrival and leaving, its grid, and what its cells show. The commands are in MultiViewCommands.cpp.

#include "pages/multiview/MultiView.h"

#include "cameras/CameraList.h"
#include "cameras/ONVIFDevice.h"
#include "cameraview/viewing/ControlLayer.h"
#include "controls/AppWindow.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "core/UserReports.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "pages/multiview/DefaultLayout.h"

namespace {

// An ONVIF camera needs a device with at least one profile in either list; other types pass
// without a check.
bool CanStream(const std::shared_ptr<NVTInfo>& ni) {
    const auto& device = ni->onvifDevice;
    return ni->mvtTye != NVTType::ONVIF || (device && !(device->aPofile.empty() && device->aMediaProfiles.empty()));
}

}  // namespace

MultiView::MultiView() : ViewingPage(Settings::sInitialFullScreenKey, Cursor::HidesWithCommands) {
    // A wall's views all ask at once, and every save holds all their cameras, so they share one.
    _plannedSave.setInterval(250ms);
    connect(&_plannedSave, &QTimer::timeout, this, &MultiView::SaveLayout);
}

Task<> MultiView::OnNavigatedTo(NavigationEvent) {
    try {
        // Still true at the next start, this tells that the app died here.
        Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, true);
        // Read before any view is made, because AddNewView hands the choice to the views,
        // including those that replace others later.
        _eDecoderType = Utility::GetOrSetDefaultSettingValue(Settings::sDecoderTypeKey);
        if (_eDecoderType == DecoderType::OpenSource)
            Utility::LogMessageJsonAsync("Open-source decoder for multi-view");
        RestoreFullScreen();
        BeginViewing();

        const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
        if (dictDevice->empty()) {
            Utility::ShowMessageAsync(
                XRUtils::GetString("please_add_some_devices_before_using_multi_view_to_stream_from_multiple_cameras_"));
            GoBack();
        } else {
            // This list feeds the choice of a camera for a cell. The layout itself is built from
            // the whole dictionary.
            std::ranges::copy_if(*dictDevice, std::back_inserter(_listDeviceViewModel), CanStream);
            co_await ShowLastLayoutAsync(dictDevice);
        }
        FollowUpCrash();
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception from OnNavigatedTo.", ex);
        Utility::ShowAndLogException(ex);
    }
}

Task<> MultiView::ShowLastLayoutAsync(std::shared_ptr<DeviceDictionary> dictDevice) {
    // The log of the visit begins before the layout is read, so that it tells what became of a file that could not be.
    PCLUtility::StartLogging();
    auto mvc = co_await LayoutFiles::RetrieveMultiViewConfigurationAsync(
        Utility::GetOrSetDefaultSettingValue(Settings::sLastMultiViewConfigurationKey));
    // Without a readable layout a default one is made and stored at once, so that it exists as a
    // file before the user changes anything.
    if (!mvc) {
        mvc = CreateDefaultMVC(*dictDevice);
        co_await LayoutFiles::SaveMVCAsync(mvc);
    }
    if (!IsCurrent()) co_return;  // nobody would unload the views again

    // Must be set before the views are made, as AddNewView reads each cell's stream from it.
    _mvc = mvc;
    for (int iRow = 0; iRow < mvc->iRowCount; ++iRow) {
        for (int iColumn = 0; iColumn < mvc->iColumnCount; ++iColumn) {
            // Row by row, the order on which the index in ShowCellAlone relies.
            AddNewView(*_cells.emplace_back(std::make_shared<WallCell>(iRow, iColumn)));
        }
    }
    // The row and column counts and the cells are announced together once the grid is complete.
    // The memory monitor starts after this because it takes a copy of the cell list.
    emit gridBuilt();
    Detach(MonitorMemoryAsync(), "Exception from MemoryMonitor():");
    Detach(WatchDog(), "Exception from WatchDog():");
    CustomizeTitleBar(mvc->sName);
}

// Gives a cell a new view, both when the grid is built and when the user picks another camera. The
// decoder is chosen before Initialize, which receives the cell's stream.
void MultiView::AddNewView(WallCell& cell) {
    const auto view = std::make_shared<UserControlDeviceView>(cell.iRow, cell.iColumn);
    view->SetUseOpenSouce(_eDecoderType == DecoderType::OpenSource);
    // The raw pointer serves just to tell the views apart. A shared one held by the view's own
    // connection would keep the view alive for good.
    connect(view.get(), &UserControlDeviceView::OnUCPointerEntered, this,
            [this, entered = view.get()] { ucv_OnUCPointerEntered(entered); });
    cell.SetView(view);
    view->Initialize(std::static_pointer_cast<MultiView>(shared_from_this()), _mvc->Cell(cell.iRow, cell.iColumn),
                     true);
    if (_bShowVideoInfo) view->SetShowVideoInfo(true);
}

void MultiView::FollowUpCrash() {
    if (!Utility::GetOrSetDefaultSettingValue(Settings::CRASH_KEY)) return;
    // Cleared before anything is shown, so one crash is followed up once.
    Utility::SetSettingValue(Settings::CRASH_KEY, false);
    // The advice is to switch to the open-source decoder, which would be pointless if it is
    // already in use.
    if (_eDecoderType == DecoderType::OpenSource) {
        return Utility::LogMessageJsonAsync(
            "Exception: multiview crash detected.  However, open-source decoder is already used");
    }
    // clang-format off
    const QString sAdvice = XRUtils::GetString("if_the_multiview_has_issues_please_try_the_open_source_decoder_you_can_find_this_option_in_the_multiview_settings_");
    // clang-format on
    Utility::ShowToast(XRUtils::GetString("multiview"), sAdvice);
    Utility::LogMessageJsonAsync("Exception: multiview crash detected.  Suggesting open-source decoder.");
}

void MultiView::OnNavigatingFrom() {
    // Without a name, this takes the layout's name off the title bar again.
    CustomizeTitleBar();
    ViewingPage::OnNavigatingFrom();
}

void MultiView::OnNavigatedFrom() {
    _recordingStopped.Cancel();
    // Unloading finishes a view's recording before its decoder goes and, unlike a stop, lets it resume after a restart.
    for (const auto& cell : _cells) cell->View()->UserControlDeviceView_Unloaded();
    // An active timer means that a change has not been written yet.
    if (_plannedSave.isActive()) SaveLayout();  // before the next page can read the file
    Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, false);
}

// Asks the window for a restart after the set number of minutes on this page. The settings are
// read once, so a change takes effect at the next visit. Leaving the page ends the wait: with an
// interval of 1440, leaving in minute 1000 means no restart.
Task<> MultiView::WatchDog() {
    const auto self = shared_from_this();
    const bool bRestartAppWithInterval = Utility::GetOrSetDefaultSettingValue(Settings::sStartAppWithInterval);
    const int iRestartAppIntervalMin = Utility::GetOrSetDefaultSettingValue(Settings::sRestartAppIntervalMin);
    if (!bRestartAppWithInterval || iRestartAppIntervalMin < 1) co_return;

    // Minute by minute, because one timer cannot span more than 24 days.
    for (int iMinute = 0; iMinute < iRestartAppIntervalMin; ++iMinute) {
        if (!co_await Delay(Scaled(1min), Left())) co_return;
    }
    if (IsCurrent()) Window()->RequestRestart();
}

Task<> MultiView::MonitorMemoryAsync() {
    // Keeps the page, and with it the monitor, alive while the loop is suspended.
    const auto self = shared_from_this();
    // The copied list stays valid when a camera is replaced, because the cell remains and just its
    // view changes.
    co_await _memoryMonitor.RunAsync(_cells, Left());
}

QVariantList MultiView::Cells() const {
    QVariantList cells;
    for (const auto& cell : _cells) cells << QVariant::fromValue(cell.get());
    return cells;
}

// In the order of the camera list, so that the index chosen on the page leads back to the same
// camera.
QStringList MultiView::DeviceNames() const {
    QStringList names;
    for (const auto& ni : _listDeviceViewModel) names << ni->sName;
    return names;
}

void MultiView::SelectDevice(WallCell* cell) {
    // While one camera fills the wall no cell can be chosen, but the commands still appear.
    if (!_bSingleDeviceFullScreen) Set(_cellSelected, cell);
    ShowCommands();
}

void MultiView::lvDeviceSelect_SelectionChanged(int iIndex) {
    // An index of -1, meaning no selection, ends here too.
    if (iIndex < 0 || iIndex >= std::ssize(_listDeviceViewModel)) return;
    SaveAndReinitializeSelectedWindow(_listDeviceViewModel[static_cast<std::size_t>(iIndex)]);
}

// Puts another camera into the selected cell, or empties the cell when given null.
void MultiView::SaveAndReinitializeSelectedWindow(std::shared_ptr<NVTInfo> ni) {
    // Kept locally because the selection is cleared before the cell is used, which also closes the
    // choice.
    WallCell* cell = _cellSelected;
    if (!cell || !IsCurrent()) return;
    Set(_cellSelected, nullptr);
    const auto replaceView = [&] {
        // The layout is changed first, since AddNewView reads the stream back from it.
        SaveStreamInfo(std::make_shared<StreamInfo>(StreamInfo{.ni = ni}), cell->iRow, cell->iColumn);
        AddNewView(*cell);
    };
    RunCommand(replaceView, "Exception from SaveAndReinitializeSelectedWindow():");
}

// Changes the layout in memory at once and leaves the file to the timer.
void MultiView::SaveStreamInfo(std::shared_ptr<StreamInfo> si, int iRow, int iColumn) {
    if (!_mvc) return;
    _mvc->SetCell(iRow, iColumn, std::move(si));
    // A running timer is not restarted, so a steady flow of changes cannot put the save off.
    // Requests at 0, 100 and 200 ms lead to one save at 250 ms.
    if (!_plannedSave.isActive()) _plannedSave.start();
}

Task<> MultiView::SaveLayoutAsync() {
    const auto self = shared_from_this();
    // The timer repeats until stopped. Stopping it before the write lets a change made during the
    // write start it anew and be saved as well.
    _plannedSave.stop();
    co_await LayoutFiles::SaveMVCAsync(_mvc);
    // A changed cell may bring another stream, whose memory should count as normal.
    _memoryMonitor.RaiseBaseline();
}

void MultiView::SaveLayout() {
    RunCommand(SaveLayoutAsync(), "Exception from SaveStreamInfo():");
}

void MultiView::ShowCellAlone(int iRow, int iColumn, bool bAlone) {
    // With 3 columns, row 1 and column 2 give 1 * 3 + 2 = 5. An index beyond the cells makes at()
    // throw.
    const int iCell = iRow * iColumnCount() + iColumn;
    Set(_cellAlone, bAlone ? _cells.at(static_cast<std::size_t>(iCell)).get() : nullptr);
}

// Lets the controls of the other views expire, so that those under the pointer are the ones that
// stay.
void MultiView::ucv_OnUCPointerEntered(const UserControlDeviceView* entered) {
    for (const auto& cell : _cells) {
        if (cell->View() != entered) cell->View()->State()->controlLayer->Expire();
    }
}
