/*
 * Builds the table that tells the shell which page class and which QML screen belong to each page
 * id. main() passes the table to the Shell before the first navigation, and Application then opens
 * PageId::MainPage through the shell's root frame. Nothing is navigated to here: the code only
 * pairs ids with types and paths. A page with behaviour of its own names its class, while a few
 * entries use the plain Page class with just a screen.
 */
#include "app/Pages.h"

#include "controls/panels/DebuggingLog.h"
#include "pages/about/About.h"
#include "pages/access/AccessControl.h"
#include "pages/explore/editors/EditVideoEncoderConfiguration.h"
#include "pages/explore/editors/MediaProfileEditor.h"
#include "pages/explore/explorer/Explore.h"
#include "pages/explore/recordings/DeviceRecordings.h"
#include "pages/home/MainPage.h"
#include "pages/multiview/MultiView.h"
#include "pages/multiview/MultiViewConfigManagement.h"
#include "pages/multiview/MultiViewOptions.h"
#include "pages/settings/SettingsPage.h"
#include "pages/settings/share/ReportDeviceInfo.h"
#include "pages/settings/share/Share.h"
#include "pages/settings/spare/PlayVideoFile.h"
#include "pages/setup/edit/AddEditDevice.h"
#include "pages/setup/hub/AddHome.h"
#include "pages/setup/hub/DemoONVIF.h"
#include "pages/setup/hub/DiscoveredDevices.h"
#include "pages/single/DisplayPage.h"
#include "pages/single/SequenceView.h"

// A new page needs its PageId, its header above and an entry here. The compiler checks the class,
// but the QML path is a plain string, so a misspelt one still builds.
PageTable AllPages() {
    // One value serves the three ids at the end of the table, which therefore all show the same
    // empty screen.
    const auto blank = PageType::Of<Page>("Kestrove/Controls/BlankScreen.qml");
    // Id, class and path need not share a name: DemoDevices is served by DemoONVIF, and Settings
    // by SettingsPage. Nor does the QML folder follow the header's: DebuggingLog comes from
    // controls/panels but its screen lies in Kestrove/Controls.
    return {
        {PageId::MainPage, PageType::Of<MainPage>("Kestrove/Home/MainPageScreen.qml")},
        {PageId::Display, PageType::Of<DisplayPage>("Kestrove/Single/DisplayPageScreen.qml")},
        {PageId::MultiView, PageType::Of<MultiView>("Kestrove/Multiview/MultiViewScreen.qml")},
        {PageId::MultiViewOptions, PageType::Of<MultiViewOptions>("Kestrove/Multiview/MultiViewOptionsScreen.qml")},
        {PageId::MultiViewConfigManagement,
         PageType::Of<MultiViewConfigManagement>("Kestrove/Multiview/MultiViewConfigManagementScreen.qml")},
        {PageId::SequenceView, PageType::Of<SequenceView>("Kestrove/Single/SequenceViewScreen.qml")},
        {PageId::AddHome, PageType::Of<AddHome>("Kestrove/Setup/AddHomeScreen.qml")},
        {PageId::DiscoveredDevices, PageType::Of<DiscoveredDevices>("Kestrove/Setup/DiscoveredDevicesScreen.qml")},
        {PageId::DemoDevices, PageType::Of<DemoONVIF>("Kestrove/Setup/DemoONVIFScreen.qml")},
        {PageId::AddEditDevice, PageType::Of<AddEditDevice>("Kestrove/Setup/AddEditDeviceScreen.qml")},
        {PageId::Explore, PageType::Of<Explore>("Kestrove/Explore/ExploreScreen.qml")},
        {PageId::MediaProfileEditor, PageType::Of<MediaProfileEditor>("Kestrove/Explore/MediaProfileEditorScreen.qml")},
        {PageId::EditVideoEncoderConfiguration,
         PageType::Of<EditVideoEncoderConfiguration>("Kestrove/Explore/EditVideoEncoderConfigurationScreen.qml")},
        {PageId::AccessControl, PageType::Of<AccessControl>("Kestrove/Access/AccessControlScreen.qml")},
        {PageId::DeviceRecordings, PageType::Of<DeviceRecordings>("Kestrove/Explore/DeviceRecordingsScreen.qml")},
        {PageId::About, PageType::Of<About>("Kestrove/About/AboutScreen.qml")},
        {PageId::DebuggingLog, PageType::Of<DebuggingLog>("Kestrove/Controls/DebuggingLogScreen.qml")},
        {PageId::Settings, PageType::Of<SettingsPage>("Kestrove/Settings/SettingsPageScreen.qml")},
        {PageId::Share, PageType::Of<Share>("Kestrove/Settings/ShareScreen.qml")},
        {PageId::ReportDeviceInfo, PageType::Of<ReportDeviceInfo>("Kestrove/Settings/ReportDeviceInfoScreen.qml")},
        {PageId::PlayVideoFile, PageType::Of<PlayVideoFile>("Kestrove/Settings/PlayVideoFileScreen.qml")},
        {PageId::ShellPageDebug, PageType::Of<Page>("Kestrove/Settings/ShellPageDebugScreen.qml")},
        {PageId::DummyPage, blank},
        {PageId::NavigationPageDorvant, blank},
        {PageId::BlankPage1, blank},
    };
}
