#include "cameraview/UserControlDeviceView.h"

#include "cameraview/audio/AudioListening.h"
#include "cameraview/audio/TalkControl.h"
#include "cameraview/commands/CustomCommands.h"
#include "cameraview/commands/PhonePanel.h"
#include "cameraview/ptz/PresetsPanel.h"
#include "cameraview/ptz/UserControlFocus.h"
#include "cameraview/recording/RecordingControl.h"
#include "cameraview/recording/SnapshotControl.h"
#include "cameraview/stream/ProfileChooser.h"
#include "cameraview/stream/StreamLifeCycle.h"
#include "cameraview/viewing/PictureControls.h"
#include "cameraview/viewing/SoundControls.h"
#include "cameraview/viewing/VideoInformation.h"
#include "cameraview/viewing/ViewLayout.h"

template <typename Part, typename... Arguments>
Part* UserControlDeviceView::Add(Arguments&&... arguments) {
    const auto part = std::make_shared<Part>(_state, std::forward<Arguments>(arguments)...);
    _lifeCycle->Add(part);
    return part.get();
}

UserControlDeviceView::UserControlDeviceView(int iRow, int iColumn)
    : _state(std::make_shared<ViewState>()), _lifeCycle(std::make_shared<StreamLifeCycle>(_state)) {
    _state->iRow = iRow;
    _state->iColumn = iColumn;

    _layout = Add<ViewLayout>();
    _picture = Add<PictureControls>();
    _sound = Add<SoundControls>();
    _profiles = Add<ProfileChooser>();
    _information = Add<VideoInformation>();
    _lifeCycle->SetDecoderFactory({*_state, *_layout, *_profiles, *_sound});
    connect(_picture, &PictureControls::stretchSet, this, [this] { _lifeCycle->Tell(&ViewPart::OnStretchChanged); });

    // Recording and snapshots.
    _recording = Add<RecordingControl>();
    _snapshots = Add<SnapshotControl>();

    // Pan, tilt, zoom, presets and focus.
    _ptz = Add<PTZControl>(*_layout);
    _presets = Add<PresetsPanel>(*_ptz);
    _ucFocus = Add<UserControlFocus>(*_ptz);

    // Listening, talking and commands.
    Add<AudioListening>();
    _talk = Add<TalkControl>();
    _commands = Add<CustomCommands>();
    _phone = Add<PhonePanel>();
}

UserControlDeviceView::~UserControlDeviceView() {
    UserControlDeviceView_Unloaded();
}

void UserControlDeviceView::Initialize(std::shared_ptr<IUserConrolDeviceView> host, std::shared_ptr<StreamInfo> siValue,
                                       bool bMultiView) {
    Detach(_lifeCycle->InitializeAsync(host, std::move(siValue), bMultiView));
}

Task<> UserControlDeviceView::InitializeFinalAsync() {
    return _lifeCycle->InitializeFinalAsync();
}

void UserControlDeviceView::UserControlDeviceView_Unloaded() {
    _lifeCycle->Unload();
}

void UserControlDeviceView::SetIsMuted(bool bMuted) {
    _sound->SetIsMuted(bMuted);
}

bool UserControlDeviceView::bShowVideoInfo() const {
    return _information->bShowVideoInfo();
}

void UserControlDeviceView::SetShowVideoInfo(bool bShow) {
    _information->SetShowVideoInfo(bShow);
}

void UserControlDeviceView::SetMemoryStatus(const QString& sMemoryStatus) {
    _information->sMemoryStatus = sMemoryStatus;
}

void UserControlDeviceView::btRefresh_Click() {
    Detach(_lifeCycle->RefreshAsync());
}

void UserControlDeviceView::LayoutRoot_PointerEntered() {
    Layer()->LayoutRoot_PointerMoved();
    emit OnUCPointerEntered();
}

// Recording and snapshots.

void UserControlDeviceView::StartRecording() {
    _recording->StartRecording();
}

Task<> UserControlDeviceView::StopRecordingAsync() {
    return _recording->StopRecordingAsync();
}

void UserControlDeviceView::TakeSnapshot() {
    _snapshots->TakeSnapshot();
}

// Pan, tilt and zoom.

void UserControlDeviceView::ResetDigitalPTZ() {
    _ptz->ResetDigitalPTZ();
}

void UserControlDeviceView::SetPTZModeDisplay() {
    _ptz->StopPTZ();          // a held move belongs to the mode before; every new one reads the camera's record
    _ptz->ResetDigitalPTZ();  // nor may the camera's zoom act on a picture that the other mode enlarged
}
