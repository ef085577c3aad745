#pragma once

#include "controls/Page.h"
#include "pages/settings/options/AutoStart.h"
#include "pages/settings/options/LanguageChoice.h"
#include "pages/settings/options/StoredOptions.h"
#include "pages/settings/transfer/CameraExport.h"

/// The app's options, and the commands that carry cameras and layouts to another computer. There is no save step:
/// every change is stored at once, and takes effect when its reader next looks.
class SettingsPage : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(StoredOptions* options READ Options CONSTANT)
    Q_PROPERTY(LanguageChoice* language READ Language CONSTANT)
    Q_PROPERTY(AutoStart* autoStart READ GetAutoStart CONSTANT)
    Q_PROPERTY(CameraExport* cameraExport READ GetCameraExport CONSTANT)
    Q_PROPERTY(QString sMediaFileStorageLocation MEMBER _sMediaFileStorageLocation NOTIFY changed)
    Q_PROPERTY(QString sStartScreenUpdateLog MEMBER _sStartScreenUpdateLog NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void btMediaStorageLocation_Click();
    Q_INVOKABLE void tbStartScreenUpdateLog_Checked();
    Q_INVOKABLE void btImport_Click();
    Q_INVOKABLE void btExportMultiview_Click();
    Q_INVOKABLE void btImportMultiview_Click();
    Q_INVOKABLE void btMergeMediaFiles_Click();

private:
    StoredOptions* Options() { return &_options; }
    LanguageChoice* Language() { return &_language; }
    AutoStart* GetAutoStart() { return &_autoStart; }
    CameraExport* GetCameraExport() { return _cameraExport.get(); }
    Task<> ChooseMediaFolderAsync();

    StoredOptions _options;
    LanguageChoice _language;
    AutoStart _autoStart;
    const std::shared_ptr<CameraExport> _cameraExport = std::make_shared<CameraExport>();
    QString _sMediaFileStorageLocation;
    QString _sStartScreenUpdateLog;
};
