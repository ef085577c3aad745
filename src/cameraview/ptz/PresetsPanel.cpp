/*
 * Shows the camera's stored presets and reads them again after an add, a change or a confirmed
 * deletion, whether or not it succeeded. Each command works on a `Camera` snapshot from
 * `Current()` instead of the view's state, so a switch of camera midway cannot redirect it.
 * `headFound` starts the first load. Loads share `_reload`: a newer load or a new set-up cancels
 * it, and the older load then drops its result.
 */
#include "cameraview/ptz/PresetsPanel.h"

#include "cameras/ONVIFDevice.h"
#include "cameras/ptz/Presets.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"

struct PresetsPanel::Camera {
    std::shared_ptr<const ObservableObject> panel;  // keeps it alive
    std::shared_ptr<NVTInfo> ni;
    QString sProfileToken;
    ONVIFDeviceTime time;
    // Copied along with the camera, so it still speaks of this one after the view has gone on to
    // another.
    CancelToken disposed;

    /// Calls one of the commands of cameras/ptz/Presets.h.
    template <typename Command, typename... Arguments>
    Task<bool> SendAsync(Command command, Arguments... arguments) const {
        // The arguments are held by value and survive this wait. The `Camera` itself is not
        // copied, so a caller must keep it until the call has been awaited, as the coroutines
        // below do.
        const auto dtDevice = co_await time.GetONVIFDeviceTime();
        co_return co_await command(ni->onvifDevice->sPTZServiceXAddr(), ni->onvifDevice->sDeviceXAddr(), ni->sUserName,
                                   ni->sPassword, dtDevice, sProfileToken, arguments...);
    }
};

PresetsPanel::PresetsPanel(std::shared_ptr<ViewState> state, const PTZControl& ptz)
    : ViewPart(std::move(state)), _ptz(ptz) {
    // With `this` as its context the connection ends when the panel is destroyed.
    connect(&ptz, &PTZControl::headFound, this,
            [this] { RunCommand(PresetsSetupAsync(Current()), "Exception from PresetsSetupAsync():"); });
}

void PresetsPanel::OnSetupStarted() {
    // Cancelled first, so that a load still under way cannot fill the list that is emptied here.
    // `_bPreset` goes false as well, which blocks adding until a load has finished.
    _reload.Cancel();
    _listPresetViewModel.clear();
    emit listChanged();
    abbPresetSaveCancel_Click();
    SetExpanded(false);
    Set(_bPreset, false);
}

QStringList PresetsPanel::Names() const {
    QStringList names;
    for (const auto& preset : _listPresetViewModel) names << preset.ToString();
    return names;
}

void PresetsPanel::SetExpanded(bool bExpanded) {
    // Only a real change goes on, so closing a list that is closed already does not touch the pin
    // or the controls.
    if (!Set(_bPresetsExpanded, bExpanded)) return;
    _state->controlLayer->SetPinned(this, bExpanded);
    if (!bExpanded) _state->controlLayer->Expire();
}

PresetsPanel::Camera PresetsPanel::Current() const {
    return {shared_from_this(), _state->ni(), _state->si()->sProfileToken, _ptz.DeviceTime(), _state->bDisposed};
}

Task<> PresetsPanel::PresetsSetupAsync(Camera camera) {
    if (camera.disposed.IsCancelled()) co_return;
    // The member gets a fresh token and the old one is cancelled, so of two overlapping loads only
    // the later may write. The local copy is needed because the member may be replaced again
    // during the waits.
    std::exchange(_reload, {}).Cancel();
    const auto reload = _reload;

    const auto& ni = camera.ni;
    const auto dtDevice = co_await camera.time.GetONVIFDeviceTime();
    const auto presets = co_await IPSecurity::GetPresetsAsync(ni->sUserName, ni->sPassword, dtDevice,
                                                              ni->onvifDevice->sPTZServiceXAddr(),
                                                              ni->onvifDevice->sDeviceXAddr(), camera.sProfileToken);
    // Nothing below waits, so the list, its signal and `_bPreset` change together once this check
    // has passed.
    if (reload.IsCancelled()) co_return;

    _listPresetViewModel.clear();
    for (const auto& preset : presets) _listPresetViewModel.push_back({preset});
    emit listChanged();
    // A head without stored presets still counts, as long as the profile has a PTZ configuration;
    // otherwise the first preset could not be added, since `btAddPreset_Click` requires this flag.
    Set(_bPreset, !presets.empty() || ni->onvifDevice->GetPTZConfiguration(camera.sProfileToken));
}

void PresetsPanel::btPresetSelected_Click(int iPreset) {
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // -1 becomes the largest `size_t`.
    if (std::size_t(iPreset) >= _listPresetViewModel.size()) return;
    RunCommand(GoToAsync(Current(), _listPresetViewModel[iPreset]), "Exception from btPresetSelected_Click():");
}

Task<> PresetsPanel::GoToAsync(Camera camera, PresetViewModel preset) {
    SetExpanded(false);
    if (!co_await camera.SendAsync(IPSecurity::GotoPresetAsync, preset.Preset.token))
        Utility::ShowMessageAsync("Going to a preset failed.");
}

void PresetsPanel::btAddPreset_Click() {
    if (!_bPreset) return;
    // A name made of spaces only counts as none. It leaves the list open, whereas a usable name
    // closes it.
    const bool bNoName = _sNewPresetName.trimmed().isEmpty();
    SetExpanded(bNoName);
    if (bNoName) return Utility::ShowMessageAsync("Please enter a unique name.");
    RunCommand(AddAsync(Current(), _sNewPresetName), "Exception from btAddPreset_Click():");
}

void PresetsPanel::tbNewPresetName_TextChanged() {
    _state->controlLayer->ShowFor(2 * ControlLayer::tsControlDisplay);
}

Task<> PresetsPanel::AddAsync(Camera camera, QString sName) {
    const bool bAdded = co_await camera.SendAsync(IPSecurity::SetPresetAsync, sName.trimmed(), QString());
    Utility::ShowMessageAsync("Setting new preset " + sName + (bAdded ? " has been completed" : " failed."));
    // Cleared only on success, so that after a failure the user need not type the name again.
    if (bAdded) Set(_sNewPresetName, QString());
    co_await PresetsSetupAsync(camera);
}

void PresetsPanel::btModifyPreset_Click(int iPreset) {
    if (std::size_t(iPreset) >= _listPresetViewModel.size()) return;
    // Keeps a copy instead of the index, because a reload may reorder or shorten the list while
    // the dialog is open. Having a value here is also what shows the dialog.
    _presetVMModified = _listPresetViewModel[iPreset];
    _sPresetNameModified = _presetVMModified->Preset.Name;
    emit changed();
}

void PresetsPanel::abbPresetSaveOK_Click() {
    // Copied before the cancel below, which empties the optional. A second OK then finds no preset
    // and sends nothing.
    const auto preset = _presetVMModified;
    const auto sName = _sPresetNameModified.trimmed();
    abbPresetSaveCancel_Click();
    if (preset && !sName.isEmpty()) Detach(ModifyAsync(Current(), *preset, sName));
}

void PresetsPanel::abbPresetSaveCancel_Click() {
    _presetVMModified.reset();
    emit changed();
}

// The `try` spans the whole body, so a failure while the list is read again is reported too.
Task<> PresetsPanel::ModifyAsync(Camera camera, PresetViewModel preset, QString sName) try {
    if (co_await camera.SendAsync(IPSecurity::SetPresetAsync, sName, preset.Preset.token)) {
        Utility::ShowMessageAsync(
            "Request to modify a preset has been sent. Please check the preset list to verify the modification.");
        Set(_sNewPresetName, QString());
    } else {
        Utility::ShowMessageAsync("Modifying preset " + preset.Preset.Name + " failed.");
    }
    co_await PresetsSetupAsync(camera);
} catch (const std::exception& ex) {
    ShowUnexpectedFailure("Exception from abbPresetSaveOK_Click():", ex);
}

void PresetsPanel::btDeletePreset_Click(int iPreset) {
    if (std::size_t(iPreset) >= _listPresetViewModel.size()) return;
    RunCommand(DeleteAsync(Current(), _listPresetViewModel[iPreset]), "Exception from btDeletePreset_Click():");
}

Task<> PresetsPanel::DeleteAsync(Camera camera, PresetViewModel preset) {
    const auto sName = preset.ToString();
    if (!co_await Utility::ShowConfirmationDialogAsync(
            "Delete", "Are you sure you want to delete preset " + sName + '?', "Yes", "No"))
        co_return;

    const bool bRemoved = co_await camera.SendAsync(IPSecurity::RemovePresetAsync, preset.Preset.token);
    Utility::ShowMessageAsync(
        "Removing preset " + sName +
        (bRemoved ? " has been completed"
                  : " has failed. Please report to us if this is a false error (i.e. the removal has worked)."));
    // The dialog and the command may take long. If the view has left this camera by now, the open
    // list belongs to another one and must stay as it is.
    if (!camera.disposed.IsCancelled()) SetExpanded(false);
    co_await PresetsSetupAsync(camera);
}
