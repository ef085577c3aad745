#pragma once

#include "controls/panels/UCTextForEmail.h"
#include "onvif/schema/Forward.h"
#include "pages/home/tiles/DeviceItem.h"
#include "platform/Task.h"

class MainPage;

/// The commands of a tile's menu. They act on the camera for which the menu was last called up, and complete even when
/// the page is left while they wait for an answer.
class CameraMenu : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main page")
    Q_PROPERTY(bool bActive MEMBER _bActive NOTIFY changed)
    Q_PROPERTY(bool bONVIF MEMBER _bONVIF NOTIFY changed)
    Q_PROPERTY(bool bLiveTile MEMBER _bLiveTile NOTIFY changed)
    Q_PROPERTY(bool bPinnedToStart MEMBER _bPinnedToStart NOTIFY changed)
    Q_PROPERTY(bool bStartDevice MEMBER _bStartDevice NOTIFY changed)
    /// Shows a device's logs.
    Q_PROPERTY(UCTextForEmail* ucTextForEmail READ TextForEmail CONSTANT)

public:
    /// `page` owns this object.
    explicit CameraMenu(MainPage& page) : _page(page) {}

    /// Turns the menu to the tile at `index`. False when that has no camera, and so no menu.
    Q_INVOKABLE bool ShowContextMenu(int index);

    Q_INVOKABLE void tmfActive_Click();
    Q_INVOKABLE void mfiPinLiveTile_Click();
    Q_INVOKABLE void mfiPinToStart_Click();
    Q_INVOKABLE void mfiStartDevice_Click();
    Q_INVOKABLE void mfiExplore_Click();
    Q_INVOKABLE void mfiEdit_Click();
    Q_INVOKABLE void MfiReboot_Click();
    Q_INVOKABLE void mfiRetrieveAccessLog_Click();
    Q_INVOKABLE void mfiRetrieveSystemLog_Click();
    Q_INVOKABLE void mfiSoftSetFactoryDefault_Click();
    Q_INVOKABLE void mfihardSetFactoryDefault_Click();
    Q_INVOKABLE void mfiDelete_Click();
    Q_INVOKABLE void mfiDeleteAll_Click();
    Q_INVOKABLE void mfiDeviceRecordings_Click();

private:
    UCTextForEmail* TextForEmail() { return &_ucTextForEmail; }
    bool IsPinnedToStart() const;

    Task<> ShowLogAsync(std::shared_ptr<NVTInfo> ni, onvif::SystemLogType type);
    Task<> DeleteAsync(std::shared_ptr<NVTInfo> ni);
    Task<> DeleteAllAsync();

    MainPage& _page;
    /// A camera's tile whenever the menu can be seen.
    std::shared_ptr<DeviceItem> _diContextMenu;
    bool _bActive = false;
    bool _bONVIF = false;
    bool _bLiveTile = false;
    bool _bPinnedToStart = false;
    bool _bStartDevice = false;
    UCTextForEmail _ucTextForEmail;
};
