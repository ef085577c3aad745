#pragma once

#include "cameras/ViewModels.h"
#include "cameraview/ptz/PTZControl.h"

/// The positions stored in the camera: listing them, going to one, and adding, changing and deleting them.
class PresetsPanel : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bPreset MEMBER _bPreset NOTIFY changed)
    Q_PROPERTY(bool bPresetsExpanded READ IsExpanded NOTIFY changed)
    Q_PROPERTY(QStringList names READ Names NOTIFY listChanged)
    Q_PROPERTY(QString sNewPresetName MEMBER _sNewPresetName NOTIFY changed)
    Q_PROPERTY(bool bShowPresetModificationDialog READ IsModifying NOTIFY changed)
    Q_PROPERTY(QString sPresetNameModified MEMBER _sPresetNameModified NOTIFY changed)

public:
    PresetsPanel(std::shared_ptr<ViewState> state, const PTZControl& ptz);

    void OnReset() override { OnSetupStarted(); }
    void OnSetupStarted() override;

    /// Opens or closes the list.
    Q_INVOKABLE void btPreset_Click() { SetExpanded(!_bPresetsExpanded); }
    Q_INVOKABLE void btPresetSelected_Click(int iPreset);
    Q_INVOKABLE void btAddPreset_Click();
    /// Typing a name keeps the controls up.
    Q_INVOKABLE void tbNewPresetName_TextChanged();
    Q_INVOKABLE void btModifyPreset_Click(int iPreset);
    Q_INVOKABLE void abbPresetSaveOK_Click();
    Q_INVOKABLE void abbPresetSaveCancel_Click();
    Q_INVOKABLE void btDeletePreset_Click(int iPreset);

signals:
    void listChanged();

private:
    struct Camera;

    bool IsExpanded() const { return _bPresetsExpanded; }
    bool IsModifying() const { return _presetVMModified.has_value(); }
    QStringList Names() const;
    void SetExpanded(bool bExpanded);
    Camera Current() const;

    // Each holds the camera that the user meant, and leaves the panel alone once the view has another.
    Task<> PresetsSetupAsync(Camera camera);
    Task<> GoToAsync(Camera camera, PresetViewModel preset);
    Task<> AddAsync(Camera camera, QString sName);
    Task<> ModifyAsync(Camera camera, PresetViewModel preset, QString sName);
    Task<> DeleteAsync(Camera camera, PresetViewModel preset);

    const PTZControl& _ptz;  // asked only while the view is alive
    std::vector<PresetViewModel> _listPresetViewModel;
    CancelToken _reload;
    bool _bPreset = false;
    bool _bPresetsExpanded = false;
    QString _sNewPresetName;
    std::optional<PresetViewModel> _presetVMModified;
    QString _sPresetNameModified;
};
