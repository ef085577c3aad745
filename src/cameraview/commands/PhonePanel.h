#pragma once

#include <optional>

#include "cameraview/ViewPart.h"

/// What a phone camera tells of itself. The defaults are shown until it has.
struct QuarnelStatus {
    Q_GADGET
    QML_VALUE_TYPE(quarnelStatus)
    Q_PROPERTY(QString sAppName MEMBER sAppName)
    Q_PROPERTY(QString sVersion MEMBER sVersion)
    Q_PROPERTY(QString sDeviceSelected MEMBER sDeviceSelected)
    Q_PROPERTY(QString sResolutionSelected MEMBER sResolutionSelected)
    Q_PROPERTY(QString sOrientation MEMBER sOrientation)
    Q_PROPERTY(QString sBatteryStatus MEMBER sBatteryStatus)
    Q_PROPERTY(int iConnectionCount MEMBER iConnectionCount)

public:
    QString sAppName = "Quarnel";
    QString sVersion = "Version: TBD";
    QString sDeviceSelected = "TBD";
    QString sResolutionSelected = "TBD";
    bool bStreaming = false;
    QString sOrientation = "TBD";
    QString sBatteryStatus = "N/A";
    int iConnectionCount = 0;
    QString sFrameRate;
    int iDurationMS = 0;
    bool bMJPGWorkiing = false;
    bool bFlashlight = false;

    /// A missing member is empty, false or 0. Throws when the text is not such an object.
    static QuarnelStatus Parse(const QString& sText);
};

/// The panel that shows a phone camera's state and sends its commands.
class PhonePanel : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bShowQuarnelControlPanel MEMBER _bShowQuarnelControlPanel NOTIFY changed)
    Q_PROPERTY(QuarnelStatus status READ Status NOTIFY changed)
    Q_PROPERTY(bool bQuarnelStreaming MEMBER _bQuarnelStreaming NOTIFY changed)
    Q_PROPERTY(bool bQuarnelFlashlight MEMBER _bQuarnelFlashlight NOTIFY changed)

public:
    using ViewPart::ViewPart;

    void OnCameraChanged() override;

    Q_INVOKABLE void btQuarnel_Click();
    Q_INVOKABLE void abbQuarnelControlpanelRefresh_Click() { btQuarnel_Click(); }
    Q_INVOKABLE void abbQuarnelControlpanelClose_Click() { Set(_bShowQuarnelControlPanel, false); }
    Q_INVOKABLE void abbQuarnelSwitchCamera_Click() { Detach(ExecuteQuarnelCommmand("switchcamera")); }
    Q_INVOKABLE void abbQuarnelIncreaseResolution_Click() { Detach(ExecuteQuarnelCommmand("increase_resolution")); }
    Q_INVOKABLE void abbQuarnelDecreaseResolution_Click() { Detach(ExecuteQuarnelCommmand("decrease_resolution")); }
    Q_INVOKABLE void abbCloseAllConnections_Click() { Detach(CloseAllConnectionsAsync()); }
    Q_INVOKABLE void toggleSwitchStreaming_Toggled(bool bOn);
    Q_INVOKABLE void toggleSwitchFlashlight_Toggled(bool bOn);

private:
    QuarnelStatus Status() const { return _quarnelStatus.value_or(QuarnelStatus()); }
    void SetStatus(std::optional<QuarnelStatus> status);
    void Switch(bool bOn, bool QuarnelStatus::* state, const QString& sWhat);
    Task<> UpdateQuarnelStatusAsync();
    Task<> ExecuteQuarnelCommmand(QString sPage);
    Task<> CloseAllConnectionsAsync();

    std::optional<QuarnelStatus> _quarnelStatus;
    bool _bShowQuarnelControlPanel = false;
    bool _bQuarnelStreaming = false;
    bool _bQuarnelFlashlight = false;
};
