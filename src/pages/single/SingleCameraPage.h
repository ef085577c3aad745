#pragma once

#include "cameraview/UserControlDeviceView.h"
#include "pages/common/viewing/ViewingPage.h"

/// A page that gives the whole window to one camera view; `SingleCameraLayout` shows it.
class SingleCameraPage : public ViewingPage, public IUserConrolDeviceView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(UserControlDeviceView* ucdv READ ucdv CONSTANT)
    Q_PROPERTY(bool bVideoInfoDisplay READ bShowCommands NOTIFY changed)
    Q_PROPERTY(bool bShowVideoInfo READ bShowVideoInfo NOTIFY changed)
    Q_PROPERTY(bool bDigitalPTZ MEMBER _bDigitalPTZ NOTIFY changed)
    Q_PROPERTY(bool bDigitalPTZOverrideAvailable MEMBER _bDigitalPTZOverrideAvailable NOTIFY changed)

public:
    void OnNavigatedFrom() override { _ucdv->UserControlDeviceView_Unloaded(); }
    void SaveStreamInfo(std::shared_ptr<StreamInfo> si, int iRow, int iColumn) override;

    UserControlDeviceView* ucdv() const { return _ucdv.get(); }

    Q_INVOKABLE void abbVideoInformation_Click();
    Q_INVOKABLE void abtbDigitalPTZ_Click();
    Q_INVOKABLE void abbEmailLog_Click();

protected:
    SingleCameraPage();

    /// For the arrival: restarts the debugging log, shows the commands and, shortly afterwards, restores full screen.
    void Begin();
    static void ShowArrivalFailure(const std::exception& ex);

    /// Null until a camera is shown.
    const std::shared_ptr<NVTInfo>& niCurrent() const { return _niCurrent; }
    /// Makes `ni` the current camera and starts the view on it.
    void InitializeUserControlView(std::shared_ptr<NVTInfo> ni);

    /// What follows the camera's kind in the log for e-mail.
    virtual QString JoinLogs(const QString& sDebuggingLog, const QString& sDecoderLog) const = 0;

private:
    bool bShowVideoInfo() const { return _ucdv->bShowVideoInfo(); }
    Task<> WatchDog();

    const std::shared_ptr<UserControlDeviceView> _ucdv = std::make_shared<UserControlDeviceView>();
    std::shared_ptr<NVTInfo> _niCurrent;
    bool _bDigitalPTZ = false;
    bool _bDigitalPTZOverrideAvailable = false;
};
