#pragma once

#include "controls/Page.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "pages/home/CameraMenu.h"
#include "pages/home/UCFeedbackPrompt.h"
#include "pages/home/tiles/DeviceItemList.h"

class DeviceDictionary;
class PendingSetups;

/// The app's first page and its hub: a tile for each camera, and the way to every other page.
class MainPage : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(DeviceItemList* listDeviceItems READ listDeviceItems CONSTANT)
    Q_PROPERTY(CameraMenu* menuFlyoutContext READ Menu CONSTANT)
    Q_PROPERTY(UCFeedbackPrompt* ucFeedbackPrompt READ FeedbackPrompt CONSTANT)
    Q_PROPERTY(bool bFirstRunSetup MEMBER _bFirstRunSetup NOTIFY changed)
    Q_PROPERTY(bool bShowTip MEMBER _bShowTip NOTIFY changed)
    Q_PROPERTY(bool bShowMenu MEMBER _bShowMenu NOTIFY changed)
    /// The hub's commands that lead outside, each offered only where its address is set.
    Q_PROPERTY(bool bHelpOffered MEMBER _bHelpOffered CONSTANT)
    Q_PROPERTY(bool bShareOffered MEMBER _bShareOffered CONSTANT)
    Q_PROPERTY(double dTileWidth MEMBER _dTileWidth NOTIFY tileWidthChanged)
    Q_PROPERTY(QString sMediaFileStorageLocation MEMBER _sMediaFileStorageLocation NOTIFY changed)

public:
    MainPage();

    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatedFrom() override;

    /// Builds the tiles anew from the camera list and starts refreshing them. Never throws.
    Task<> InitializeAsync();
    DeviceItemList* listDeviceItems() const { return _listDeviceItems.get(); }

    Q_INVOKABLE void gridTiles_SizeChanged(double dGridWidth, bool bLandscape);
    /// The tile at `index` was tapped.
    Q_INVOKABLE void lvDeviceTiles_SelectionChanged(int index);
    /// A drag has ended: stores the tiles' order if it has changed.
    Q_INVOKABLE void lvDeviceTiles_Drop();
    /// The room between the tiles was held or right-tapped.
    Q_INVOKABLE void lvDeviceTiles_NonTileAreaTapped(bool bHeld);
    /// A hub command, by its button's name.
    Q_INVOKABLE void btClick(const QString& sButtonName);

signals:
    /// Not `changed`: the width follows the layout, which follows other properties.
    void tileWidthChanged();

private:
    CameraMenu* Menu() { return &_menuFlyoutContext; }
    UCFeedbackPrompt* FeedbackPrompt() { return &_ucFeedbackPrompt; }

    Task<> LoadAndRouteAsync(NavigationMode mode);
    void OpenStartPage();
    void OpenLaunchParameter(const NavigationEvent& event);
    Task<> RunHubCommandAsync(QString sButtonName);

    /// The process's one camera list; null until it is loaded.
    std::shared_ptr<DeviceDictionary> _dictDevice;
    const std::shared_ptr<DeviceItemList> _listDeviceItems = std::make_shared<DeviceItemList>();
    const std::shared_ptr<PendingSetups> _pendingSetups;
    AsyncLock _alInitialize;
    /// Ends the refreshing of the present tiles.
    CancelToken _bTileUpdate;

    CameraMenu _menuFlyoutContext{*this};
    UCFeedbackPrompt _ucFeedbackPrompt;
    bool _bFirstRunSetup = true;
    bool _bShowTip = false;
    bool _bShowMenu;
    const bool _bHelpOffered = Utility::IsAddressSet(Settings::HelpPageAddress);
    const bool _bShareOffered = Utility::IsSharingOffered();
    double _dTileWidth = 240;
    QString _sMediaFileStorageLocation;
};
