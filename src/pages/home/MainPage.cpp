#include "pages/home/MainPage.h"

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/discovery/Discover.h"
#include "cameras/list/DemoCameras.h"
#include "controls/AppWindow.h"
#include "controls/Commands.h"
#include "core/Announcements.h"
#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Network.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "core/Text.h"
#include "core/UserReports.h"
#include "pages/common/AboutData.h"
#include "pages/home/tiles/PendingSetups.h"
#include "pages/home/tiles/TileRefresh.h"

namespace {

const QString kCameraParameter = QStringLiteral("GID=");

/// The hub buttons that only lead somewhere.
const std::map<QString, PageId> kHubPages{
    {"btMultiView", PageId::MultiView},
    {"btSequenceView", PageId::SequenceView},
    {"btSettings", PageId::Settings},
    {"btShare", PageId::Share},
};

int ColumnCount(TileSize size, bool bLandscape) {
    switch (size) {
        case TileSize::Smallest: return 5;
        case TileSize::Smaller: return 4;
        case TileSize::Normal: return bLandscape ? 3 : 2;
        case TileSize::Bigger: return 2;
        case TileSize::Biggest: return 1;
    }
    return 3;
}

double GetTileWidth(double dGridWidth, bool bLandscape) {
    const int iColumns = ColumnCount(Utility::GetOrSetDefaultSettingValue(Settings::sTileSizeKey), bLandscape);
    return std::max(240.0, (dGridWidth - 30) / iColumns - 20);
}

/// Whether to ask the user now for the makes and models of their cameras, which need a server to go to.
bool IsDeviceReportDue() {
    if (!Utility::IsAddressSet(Settings::ServerAddress)) return false;
    const int iCount = Utility::GetPositiveExperienceCount();
    if (iCount <= 20 || iCount % 6 != 0 || !Utility::IsReviewed()) return false;

    switch (Utility::GetOrSetDefaultSettingValue(Settings::sReportDeviceInfoStatusKey)) {
        case ActionState::Pending: return true;
        case ActionState::Later:
            return QDateTime::currentDateTime() -
                       Utility::GetOrSetDefaultSettingValue(Settings::sReportDeviceInfoLastCheckTimeKey) >
                   std::chrono::days(3);
        case ActionState::Completed:
        case ActionState::Declined: return false;
    }
    Utility::LogMessageJsonAsync("Unhandled ReportDeviceInfoStatus");
    return false;
}

Task<> OpenMediaFolderAsync() {
    const QString sFolder = co_await App::GetMediaStorageFolderAsync();
    if (sFolder.isEmpty()) co_return Utility::ShowMessageAsync("Unable to find the media folder.");
    co_await Utility::OpenFolderInExplorerAsync(sFolder);
}

}  // namespace

MainPage::MainPage()
    : _pendingSetups(std::make_shared<PendingSetups>(Left())),
      _bShowMenu(Utility::GetOrSetDefaultSettingValue(Settings::SHOW_MENU_KEY)) {
    PCLUtility::AddLog("MainPage finished.");
}

Task<> MainPage::OnNavigatedTo(NavigationEvent event) {
    try {
        Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, false);
        if (Utility::GetOrSetDefaultSettingValue(Settings::sRestartRequiredKey)) {
            Utility::SetSettingValue(Settings::sRestartRequiredKey, false);
            co_return Window()->RequestRestart();
        }
        CustomizeTitleBar();
        PCLUtility::AddLog("MainPage.OnNavigatedTo() started.");

        // Nothing is awaited between the start-up routing and the launch parameter, so the parameter prevails.
        co_await LoadAndRouteAsync(event.mode);
        Utility::CheckAnnouncement();
        PCLUtility::AddLog("MainPage.OnNavigatedTo() finished.");
        OpenLaunchParameter(event);
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from OnNavigatedTo():", ex);
    }
}

Task<> MainPage::LoadAndRouteAsync(NavigationMode mode) {
    try {
        co_await IPCameraUtility::InitializeDeviceDictionaryAsync();
        Set(_bFirstRunSetup, false);
        co_await InitializeAsync();
        if (!_dictDevice) co_return;

        _pendingSetups->FinshPendingONVIFConfigurations();
        Set(_sMediaFileStorageLocation, co_await App::GetMediaFileStorageLocationPath());
        if (mode == NavigationMode::New) OpenStartPage();
        if (mode == NavigationMode::Back) {
            if (IsDeviceReportDue()) Navigate(PageId::ReportDeviceInfo);
            _ucFeedbackPrompt.DetermineDisplay();
        }
    } catch (const std::exception& ex) {
        Utility::ReportErrorAsync("Sorry, an error occurred.", &ex, "OnNavigatedTo");
    }
}

void MainPage::OpenStartPage() {
    if (std::exchange(App::bStartWithMultiView, false)) return Navigate(PageId::MultiView);

    const QString sStartDevice = Utility::GetOrSetDefaultSettingValue(Settings::sStartDeviceGUIKey);
    if (sStartDevice.isEmpty()) return;
    if (const auto ni = _dictDevice->Find(QUuid::fromString(sStartDevice))) Navigate(PageId::Display, ni);
}

void MainPage::OpenLaunchParameter(const NavigationEvent& event) {
    auto sParameter = event.Parameter<QString>();
    if (sParameter.isEmpty()) return PCLUtility::AddLog("No parameter passed to MainPage.OnNavigatedTo()");

    // The history hands the parameter over again on Back, which must not lead straight back to the camera.
    if (!sParameter.startsWith(kCameraParameter) || event.mode != NavigationMode::New) {
        return PCLUtility::AddLog("Parameter passed to MainPage.OnNavigatedTo() not processed: " + sParameter);
    }
    const auto ni = _dictDevice ? _dictDevice->Find(QUuid::fromString(sParameter.remove(kCameraParameter))) : nullptr;
    if (!ni) throw Error(ErrorKind::InvalidArgument, "The camera list has no camera " + sParameter + '.');
    Navigate(PageId::Display, ni);
}

void MainPage::OnNavigatedFrom() {
    _bTileUpdate.Cancel();
}

Task<> MainPage::InitializeAsync() {
    const auto self = shared_from_this();
    const auto lock = co_await _alInitialize.LockAsync();
    if (!IsCurrent()) co_return;
    try {
        std::exchange(_bTileUpdate, {}).Cancel();
        _dictDevice = co_await IPCameraUtility::GetDeviceDictionary();

        const bool bShowCaption = Utility::GetOrSetDefaultSettingValue(Settings::SHOW_TILE_CAPTION);
        DeviceItemList::Items items;
        for (const auto& ni : *_dictDevice) items.push_back(std::make_shared<DeviceItem>(ni, bShowCaption));
        items.push_back(std::make_shared<DeviceItem>());
        _listDeviceItems->Reset(items);
        _pendingSetups->Refill(items);
        Set(_bShowTip, items.size() < 4 && Utility::GetPositiveExperienceCount() < 20);

        Detach(TileRefresh::IntialTileImageUpdateAsync(items, _bTileUpdate));
        if (co_await Utility::HasNetworkConnectionAsync()) {
            Detach(TileRefresh::UpdateTilesAsync(_listDeviceItems, _bTileUpdate));
        } else {
            Utility::ShowMessageAsync("Please note: network is not available.");
        }
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception by InitializeAsync()", ex);
    }
}

void MainPage::gridTiles_SizeChanged(double dGridWidth, bool bLandscape) {
    _dTileWidth = GetTileWidth(dGridWidth, bLandscape);
    emit tileWidthChanged();
}

void MainPage::lvDeviceTiles_SelectionChanged(int index) {
    const auto diSelected = _listDeviceItems->At(index);
    if (!diSelected) {
        Utility::LogMessageJsonAsync("diSelected is null. Strange!!!");
    } else if (diSelected->IsAddTile()) {
        Navigate(PageId::AddHome);
    } else if (diSelected->IsPending()) {
        // A camera that refused its credentials is not being set up, and waits for the user.
        const QString sRefused = CredentialRefusals::Of(*diSelected->ni);
        Utility::ShowMessageAsync(
            sRefused.isNull() ? XRUtils::GetString("the_onvif_device_is_being_setup_in_the_background_please_wait_")
                              : sRefused);
    } else {
        Navigate(diSelected->bAccessControl() ? PageId::AccessControl : PageId::Display, diSelected->ni);
    }
}

void MainPage::lvDeviceTiles_Drop() {
    // The tiles give only the order. Which cameras there are is for the list to say.
    const auto ordered = std::make_shared<DeviceDictionary>();
    for (const auto& di : _listDeviceItems->All()) {
        if (di->ni && _dictDevice->Contains(di->ni->gID)) ordered->Set(di->ni);
    }
    for (const auto& ni : *_dictDevice) ordered->Set(ni);
    if (ordered->Values() != _dictDevice->Values()) Detach(IPCameraUtility::SaveDictDeviceAsync(ordered));
}

void MainPage::lvDeviceTiles_NonTileAreaTapped(bool bHeld) {
    PCLUtility::AddLog(bHeld ? "Non-tile area was held." : "Non-tile area right-tapped.");
}

void MainPage::btClick(const QString& sButtonName) {
    Detach(RunHubCommandAsync(sButtonName));
}

Task<> MainPage::RunHubCommandAsync(QString sButtonName) {
    const auto self = shared_from_this();
    try {
        if (kHubPages.contains(sButtonName)) {
            Navigate(kHubPages.at(sButtonName));
        } else if (sButtonName == "btMenu") {
            Set(_bShowMenu, !_bShowMenu);
            Utility::SetSettingValue(Settings::SHOW_MENU_KEY, _bShowMenu);
        } else if (sButtonName == "btMediaFiles") {
            RunCommand(OpenMediaFolderAsync(), "Exception from opening file explorer for browsing media files:");
        } else if (sButtonName == "btHelp") {
            Utility::LaunchWebAddress(Settings::HelpPageAddress);
        } else if (sButtonName == "btAbout") {
            // The about page leads to the log, which should tell of the last discovery too.
            PCLUtility::AddLog(NL);
            PCLUtility::AddLog(co_await Discover::GetDiscoveryLogAsync());
            Navigate(PageId::About, AboutData{XRUtils::GetString("about_the_app_"),
                                              Utility::GetTextFromResourceFile("release_notes.txt", ":/about"),
                                              Utility::GetOrSetDefaultSettingValue(Settings::PrivacyPageAddress)});
        } else {
            Utility::LogMessageJsonAsync("Unhandled button: " + sButtonName);
        }
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from btClick(). buttonName: " + sButtonName, ex);
    }
}
