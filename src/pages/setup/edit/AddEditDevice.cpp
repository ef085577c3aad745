/*
 * Runs the page that adds or edits one camera. OnNavigatedTo loads the camera list and fills the
 * form; set-up and test then work on that same form and send their snapshots back here. The
 * entries stay in the form until SaveAsync copies them into the record, puts it in the list and
 * writes the list, undoing the change if writing fails. Work that waits may resume after the user
 * has left, so it checks for that or keeps the page alive.
 */
#include "pages/setup/edit/AddEditDevice.h"

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "cameraview/audio/OutgoingAudio.h"
#include "controls/AppWindow.h"
#include "controls/Commands.h"
#include "controls/Frame.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "pages/common/MediaProfileEditorParameters.h"
#include "pages/common/tiles/Pinning.h"

namespace {

using Mode = AddEditParameters::Mode;

constexpr int kThumbnailWidth = 600;

}  // namespace

AddEditDevice::AddEditDevice() : _sTitle(XRUtils::GetString("add_onvif_device")) {
    // Set-up and test feed one handler, so the latest snapshot from either is the one that saving
    // considers.
    const auto show = [this](const QByteArray& abSnapshot) { Detach(ShowSnapshotAsync(abSnapshot)); };
    connect(_setup.get(), &ONVIFSetup::snapshotRead, this, show);
    connect(_test.get(), &StreamTest::snapshotRead, this, show);
}

// Defined here because the header only declares OutgoingAudio, and destroying a unique_ptr to it
// needs the full type.
AddEditDevice::~AddEditDevice() = default;

Task<> AddEditDevice::OnNavigatedTo(NavigationEvent event) {
    PCLUtility::StartLogging();
    CustomizeTitleBar();
    // Back leads past the list that the camera was picked from.
    const auto& history = CurrentFrame()->BackStack();
    if (!history.empty() &&
        (history.back().id == PageId::DiscoveredDevices || history.back().id == PageId::DemoDevices)) {
        CurrentFrame()->RemoveLastBackEntry();
    }
    try {
        co_await OpenAsync(event.Parameter<AddEditParameters>());
    } catch (const std::exception& ex) {
        ShowCommandFailure("Exception from OnNavigatedTo():", ex);
    }
}

// Leaving ends the running set-up or test and the talk-back. Coming back builds a new page, so
// nothing needs to be resumed.
void AddEditDevice::OnNavigatedFrom() {
    btCancel_Click();
    _outgoingAudio.reset();
}

Task<> AddEditDevice::OpenAsync(AddEditParameters parameters) {
    // The check relies on Discover being the first mode and Edit the last. A mode added outside
    // that range would be turned away here.
    if (parameters.mode < Mode::Discover || parameters.mode > Mode::Edit) {
        Utility::ShowMessageAsync("Unknown type of action for this Add/Edit page.  Please report this error");
        co_return GoBack();
    }
    // Kept because btMeidaProfileEdit_Click hands a copy of these back to the frame, with the
    // unsaved entries added.
    _parameters = parameters;
    _form->nvtType = _niEdited->mvtTye = parameters.nvttype;
    _form->bEditMode = parameters.mode == Mode::Edit;
    emit _form->changed();
    // The form has a placeholder for each kind it knows, so an empty one marks an unknown kind.
    // The page still opens then, but the flag set further down stays false and btSave_Click does
    // nothing.
    const bool bKnownKind = !_form->AddressPlaceHolder().isEmpty();
    if (!bKnownKind) Utility::ShowMessageAsync("Unknown device type.  Please report this error");
    Set(_sTitle, (_form->bEditMode ? "Edit An " : "Add An ") + ToString(parameters.nvttype) + " Device");

    const auto cameras = co_await IPCameraUtility::GetDeviceDictionary();
    // The user may have left the page during the wait.
    if (!IsCurrent()) co_return;
    if (_form->bEditMode) {
        const auto stored = cameras->Find(parameters.guid);
        if (!stored) throw Error(ErrorKind::NotFound, "The camera is no longer in the list.");
        // From here on this is the list's own record, not a copy, so nothing may be written to it
        // before saving. Unsaved entries, present after a visit to the profile editor, take
        // precedence over the stored ones in the form.
        _niEdited = stored;
        _form->PopulateDeviceData(parameters.unsaved ? *parameters.unsaved : *stored);
        _setup->PreferProfile(parameters.sUnsavedProfileToken);
    } else {
        FillNew(parameters);
    }
    // Kinds other than ONVIF need no set-up and can be saved at once.
    _form->bSetupCompleted = bKnownKind && !_form->IsONVIF();
    emit _form->changed();

    // Cameras and names are filled in step, since lvCopy_SelectionChanged uses a position in the
    // names as an index into the cameras. When editing, the camera itself is among them.
    for (const auto& camera : *cameras) {
        if (camera->mvtTye != parameters.nvttype) continue;
        _copyCameras.push_back(camera);
        _copyNames << camera->sName;
    }
    emit changed();

    if (_form->IsONVIF() && _niEdited->onvifDevice) co_await _setup->RefreshAsync(*_niEdited);
}

void AddEditDevice::FillNew(const AddEditParameters& parameters) {
    if (parameters.mode == Mode::Discover) {
        _form->sAddress = parameters.dd.sPrivateAuthority();
        _form->sName = parameters.dd.sName;
    } else if (parameters.mode == Mode::Demo) {
        const auto& demo = parameters.ddDemo;
        _form->sAddress = demo.Address;
        _form->sName = demo.Name;
        // Empty demo credentials leave whatever the form already holds.
        if (!demo.UserName.isEmpty()) _form->sUserName = demo.UserName;
        if (!demo.Password.isEmpty()) _form->sPassword = demo.Password;
    }
}

void AddEditDevice::btCancel_Click() {
    _form->CancelRun();
    _setup->Stop();
}

void AddEditDevice::lvCopy_SelectionChanged(int iCamera) {
    // A position outside the list, such as -1 for no selection, changes nothing.
    if (iCamera >= 0 && iCamera < std::ssize(_copyCameras)) _form->PopulateDeviceData(*_copyCameras[iCamera]);
}

// Runs detached, so the bytes are taken by value and `self` keeps the page alive until the picture
// is decoded.
Task<> AddEditDevice::ShowSnapshotAsync(QByteArray abSnapshot) {
    const auto self = shared_from_this();
    _abSnapshot = abSnapshot;
    // Noted before the wait below. The user may edit the address while the picture is being
    // decoded, and the note would then name the wrong source.
    _sSnapshotSource = EnteredPictureSource();
    if (abSnapshot.isEmpty()) {
        Set(_biSnapshot, QImage());
        co_return;
    }
    const auto picture = co_await Utility::GetBitmapImageAsync(abSnapshot);
    // Bytes that do not decode leave the earlier picture on display, while empty bytes clear it
    // above.
    if (!picture.isNull()) Set(_biSnapshot, picture);
}

void AddEditDevice::btSave_Click() {
    if (!_form->bSetupCompleted) return;
    _form->ShortenPhoneAddress();
    // A null string means that there is no objection.
    if (const QString sRefusal = _form->SaveRefusal(); !sRefusal.isNull()) return Utility::ShowMessageAsync(sRefusal);
    RunCommand(SaveAsync(), "Exception from btSave_Click().");
}

// Starts from a copy of the record, so that fields the form does not offer keep their values. An
// ONVIF camera must have a device from set-up by now. The call also changes that device and may
// rewrite the form's address.
NVTInfo AddEditDevice::Entered() {
    NVTInfo camera = *_niEdited;
    if (_form->IsONVIF()) {
        const auto& device = _setup->Device();
        if (_setup->bIsONVIFNVT) _setup->SetMediaProfiles();
        if (_form->sAddress != device->sAddress) {
            // Service and stream addresses are built from the device's own. That of snapshots is stored whole, and
            // has to be asked for again.
            device->sAddress = _form->sAddress = CameraForm::NormalizeAddress(_form->sAddress);
            device->SetSnapshotUri({});
            device->muSnapShot = std::nullopt;
        }
        device->bSlowONVIFRequests = _form->bSlowONVIFRequests;
        camera.onvifDevice = device;
        camera.sMake = device->sMake;
        camera.sModel = device->sModel;
        // Without a tested stream the encoding stored earlier is kept.
        camera.SetVideoEncodingText(_test->videoEncoding ? ToString(*_test->videoEncoding) : camera.sVideoEncoding());
    }
    _form->WriteTo(camera);
    return camera;
}

// Unlike Entered, this changes neither device nor form, so it can be called while a set-up or test
// is still running.
QString AddEditDevice::EnteredPictureSource() const {
    NVTInfo camera = *_niEdited;
    _form->WriteTo(camera);
    if (_form->IsONVIF()) camera.onvifDevice = _setup->Device();
    return IPCameraUtility::PictureSourceOf(camera);
}

Task<> AddEditDevice::SaveAsync() {
    const auto self = shared_from_this();
    const PendingWork pending;
    btCancel_Click();
    // Read before the first wait, so that what is saved is the form as it stood at the click.
    const auto entered = Entered();
    // Blocks a second save while this one runs, since btSave_Click returns when the flag is false.
    _form->bSetupCompleted = false;
    emit _form->changed();

    const auto cameras = co_await IPCameraUtility::GetDeviceDictionary();
    // Replaces the contents and not the pointer, so everyone who shares the record sees the new
    // values. The old ones are kept for undoing.
    const auto before = std::exchange(*_niEdited, entered);
    // Has to be asked before Set, after which the list contains the camera in any case.
    const bool bNew = !cameras->Contains(entered.gID);
    cameras->Set(_niEdited);

    if (const auto sReason = co_await IPCameraUtility::TrySaveDictDeviceAsync(cameras); !sReason.isNull()) {
        // What the file does not hold must not show on the main page as if it did.
        *_niEdited = before;
        if (bNew) cameras->Remove(before.gID);
        // Lets the user try again. An ONVIF camera still needs its device for that.
        _form->bSetupCompleted = !_form->IsONVIF() || _setup->Device();
        emit _form->changed();
        throw Error(ErrorKind::IO, sReason);
    }

    // Only now, so that a list that could not be written leaves the camera's picture as it was. A picture from where
    // the camera was before, or from where the form pointed for a while, would pass for this camera's.
    const QString sSource = IPCameraUtility::PictureSourceOf(entered);
    if (!bNew && IPCameraUtility::PictureSourceOf(before) != sSource) Snapshot::CleanSnapshotFiles(entered.sID());
    if (!_abSnapshot.isEmpty() && _sSnapshotSource == sSource)
        co_await Snapshot::SaveSnapShot(_abSnapshot, kThumbnailWidth, entered.sID());
    // The user may have put right what the camera refused. Without a change there is nothing to try anew, and
    // credentials that a test has just tried have had their tries.
    const bool bChanged = before.sAddress.trimmed() != entered.sAddress.trimmed() ||
                          before.sUserName != entered.sUserName || before.sPassword != entered.sPassword;
    // Changing only the name forgets nothing. Nor does a new password if the last test used
    // exactly this address, user name and password.
    if (bChanged && _test->Tested() != QStringList{entered.sAddress.trimmed(), entered.sUserName, entered.sPassword}) {
        CredentialRefusals::Forget(entered);
    }
    // After that, which gives the tries back also at the streams that were found for the camera.
    if (_form->bEditMode) Detach(Utility::CleanSettingsContainingAsync(entered.sID()));  // its cached stream addresses
    // The detached update gets its own copy, which later edits of the record cannot change.
    if (!bNew) Detach(Pinning::UpdateRecordsAsync(std::make_shared<const NVTInfo>(entered)));
    // Only the oldest entry is left on the back stack, so that going back skips the pages passed
    // on the way here.
    if (auto* frame = CurrentFrame()) {
        while (frame->BackStack().size() > 1) frame->RemoveLastBackEntry();
        GoBack();
    }
}

void AddEditDevice::GoBack() {
    auto* frame = CurrentFrame();
    if (frame && !frame->TryGoBack()) {
        Utility::ShowMessageAsync(
            "Sorry, Windows somehow does not allow going back. This should never happen. Could you try again?  If it "
            "keeps failing, please report this to us.");
    }
}

void AddEditDevice::btMeidaProfileEdit_Click() try {
    const auto& device = _setup->Device();
    const auto profile = device ? device->GetProfile(_setup->ProfileToken()) : std::nullopt;
    if (!profile) return Utility::ShowMessageAsync("Please select a profile");

    // A throwaway camera with just what is needed to reach the device, using the address and
    // credentials as typed, not as stored.
    const auto camera = std::make_shared<NVTInfo>();
    camera->sAddress = _form->sAddress;
    camera->sUserName = _form->sUserName;
    camera->sPassword = _form->sPassword;
    camera->onvifDevice = device;

    // The way back builds this page anew, which must find what the user has not saved yet.
    if (auto* window = Window()) window->CommitEdits();
    auto unsaved = std::make_shared<NVTInfo>(*_niEdited);
    _form->WriteTo(*unsaved);
    auto parameters = _parameters;
    parameters.unsaved = std::move(unsaved);
    parameters.sUnsavedProfileToken = _setup->ProfileToken();
    // Has to happen before Navigate, while this page is still the current entry. Returning then
    // opens it with the unsaved entries.
    CurrentFrame()->ReplaceCurrentParameter(parameters);
    Navigate(PageId::MediaProfileEditor, MediaProfileEditorParameters{camera, profile});
} catch (const std::exception& ex) {
    ShowUnexpectedFailure("Exception from btMeidaProfileEdit_Click():", ex);
}

void AddEditDevice::abbTalk_Click() try {
    if (_form->sUriAudioOutput.trimmed().isEmpty())
        return Utility::ShowMessageAsync("Please enter the outgoing audio URL first.");

    const auto showLevel = [this](int iLevel) {
        _iAudioOutputValue = iLevel;
        emit levelChanged();
    };
    showLevel(0);
    // The new object is built before the old one is released, so if building it throws, an earlier
    // talk-back carries on.
    _outgoingAudio =
        std::make_unique<OutgoingAudio>(_form->sUriAudioOutput, _setup->Device() ? _setup->Device()->sMake : QString(),
                                        _form->sUserName, _form->sPassword, showLevel);
    emit changed();
} catch (const std::exception& ex) {
    Utility::ShowMessageAsync("Error: " + MessageOf(ex));
    Utility::LogOrReport("Exception in abbTalk_Click():", ex);
}

void AddEditDevice::abbCloseAudioTest_Click() {
    // The property bTalking is derived from this pointer, hence the signal after it.
    _outgoingAudio.reset();
    emit changed();
}

void AddEditDevice::abbMailLog_Click() {
    const auto sText =
        "Device type: " + ToString(_form->nvtType) + ' ' + NL + ' ' + PCLUtility::GetLog() + ' ' + _test->DecoderLog();
    Detach(Utility::CopyToClipboard(sText));
    _ucTextForEmail.Show(sText);
}
