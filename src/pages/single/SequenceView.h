#pragma once

#include "pages/single/SingleCameraPage.h"

/// Shows the active video cameras in turn.
class SequenceView : public SingleCameraPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    /// Seconds per camera. A new value counts from the next camera.
    Q_PROPERTY(int iIntervalS MEMBER _iIntervalS NOTIFY changed)
    Q_PROPERTY(bool bShowSettings MEMBER _bShowSettings NOTIFY changed)
    Q_PROPERTY(bool bNoCamera MEMBER _bNoCamera NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void abbSettings_Click() { Set(_bShowSettings, true); }
    Q_INVOKABLE void buttonSettingsAccept_Click() { Set(_bShowSettings, false); }
    /// A text that is no 32-bit number changes nothing.
    Q_INVOKABLE void tbInterval_Committed(const QString& sText);

private:
    QString JoinLogs(const QString& sDebuggingLog, const QString& sDecoderLog) const override;
    Task<> DisplayDeviceAsysnc();
    std::chrono::milliseconds Interval() const;

    int _iIntervalS = 10;
    bool _bShowSettings = false;
    bool _bNoCamera = false;
};
