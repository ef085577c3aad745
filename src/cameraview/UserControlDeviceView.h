#pragma once

#include "cameraview/IUserConrolDeviceView.h"
#include "cameraview/ViewPart.h"

class CustomCommands;
class PhonePanel;
class PictureControls;
class PresetsPanel;
class ProfileChooser;
class PTZControl;
class RecordingControl;
class SnapshotControl;
class SoundControls;
class StreamLifeCycle;
class TalkControl;
class UserControlFocus;
class VideoInformation;
class ViewLayout;

/// Shows one camera. This is the face that pages see; the work is done by its parts (`ViewPart`).
///
///     _ucdv = std::make_shared<UserControlDeviceView>();        // QML: DeviceView { view: page.ucdv }
///     _ucdv->Initialize(std::static_pointer_cast<MyPage>(shared_from_this()), si, false);
///     _ucdv->UserControlDeviceView_Unloaded();                  // on leaving, and before dropping a view
///
/// The view does not depend on its QML item, which may come and go, and keeps itself alive while it finishes.
class UserControlDeviceView : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a page")
    Q_PROPERTY(ViewState* shared READ State CONSTANT)
    Q_PROPERTY(ControlLayer* controlLayer READ Layer CONSTANT)
    Q_PROPERTY(UserControlMediaFileToastNotification* ucMediaFileToastNotification READ Toast CONSTANT)
    Q_PROPERTY(ViewLayout* layout MEMBER _layout CONSTANT)
    Q_PROPERTY(PictureControls* picture MEMBER _picture CONSTANT)
    Q_PROPERTY(SoundControls* sound MEMBER _sound CONSTANT)
    Q_PROPERTY(ProfileChooser* profiles MEMBER _profiles CONSTANT)
    Q_PROPERTY(VideoInformation* information MEMBER _information CONSTANT)
    Q_MOC_INCLUDE("cameraview/stream/ProfileChooser.h")
    Q_MOC_INCLUDE("cameraview/viewing/PictureControls.h")
    Q_MOC_INCLUDE("cameraview/viewing/SoundControls.h")
    Q_MOC_INCLUDE("cameraview/viewing/VideoInformation.h")
    Q_MOC_INCLUDE("cameraview/viewing/ViewLayout.h")

    // Recording and snapshots.
    Q_PROPERTY(RecordingControl* recording MEMBER _recording CONSTANT)
    Q_PROPERTY(SnapshotControl* snapshots MEMBER _snapshots CONSTANT)
    Q_MOC_INCLUDE("cameraview/recording/RecordingControl.h")
    Q_MOC_INCLUDE("cameraview/recording/SnapshotControl.h")

    // Pan, tilt, zoom, presets and focus.
    Q_PROPERTY(PTZControl* ptz MEMBER _ptz CONSTANT)
    Q_PROPERTY(PresetsPanel* presets MEMBER _presets CONSTANT)
    Q_PROPERTY(UserControlFocus* ucFocus MEMBER _ucFocus CONSTANT)
    Q_MOC_INCLUDE("cameraview/ptz/PresetsPanel.h")
    Q_MOC_INCLUDE("cameraview/ptz/UserControlFocus.h")

    // Listening, talking and commands.
    Q_PROPERTY(TalkControl* talk MEMBER _talk CONSTANT)
    Q_PROPERTY(CustomCommands* commands MEMBER _commands CONSTANT)
    Q_PROPERTY(PhonePanel* phone MEMBER _phone CONSTANT)
    Q_MOC_INCLUDE("cameraview/audio/TalkControl.h")
    Q_MOC_INCLUDE("cameraview/commands/CustomCommands.h")
    Q_MOC_INCLUDE("cameraview/commands/PhonePanel.h")

public:
    /// Row and column are those of the view's cell in the host's grid.
    explicit UserControlDeviceView(int iRow = 0, int iColumn = 0);
    ~UserControlDeviceView() override;

    /// Shows the camera of `siValue` (which may be null) in place of any earlier one. Returns at once.
    void Initialize(std::shared_ptr<IUserConrolDeviceView> host, std::shared_ptr<StreamInfo> siValue, bool bMultiView);
    /// Starts the stream anew; the task ends when the decoder has been started or there is none. Never throws.
    Task<> InitializeFinalAsync();
    /// Finishes a recording, saves the camera's record, leaves a thumbnail for its tile and ends the stream.
    /// Returns at once; from then on the host is not called. A second call does nothing.
    void UserControlDeviceView_Unloaded();

    const std::shared_ptr<StreamInfo>& si() const { return _state->si(); }
    /// Null while no stream is set up.
    const std::shared_ptr<VideoDecoder>& decoder() const { return _state->decoder; }
    /// Cancelling it ends the view's work for this camera; `Initialize` makes a new one.
    const CancelToken& bDisposed() const { return _state->bDisposed; }
    /// Set once the camera of the last `Initialize` has shown its first picture, or has failed to.
    AsyncEvent Started() const { return _state->started; }
    QString sDeviceName() const { return _state->sDeviceName(); }
    int iRow() const { return _state->iRow; }
    int iColumn() const { return _state->iColumn; }
    QDeadlineTimer dtControlLayerDisplayTime() const { return Layer()->dtControlLayerDisplayTime(); }

    /// The decoder choice; it counts from the next set-up.
    void SetUseOpenSouce(bool bUseOpenSouce) { _state->bUseOpenSouce = bUseOpenSouce; }
    void SetIsMuted(bool bMuted);
    /// For a host that returns to its grid by itself; it is not called back.
    void SetFullScreen(bool bFullScreen) { _state->SetFullScreen(bFullScreen); }
    bool bShowVideoInfo() const;
    void SetShowVideoInfo(bool bShow);
    /// The last lines of the video information.
    void SetMemoryStatus(const QString& sMemoryStatus);

    void StartRecording();
    /// Ends when the view can record again; the files are finished in the background.
    Task<> StopRecordingAsync();
    void TakeSnapshot();

    void ResetDigitalPTZ();
    /// To be called after the camera's `bForcedDigitalPTZ` has changed.
    void SetPTZModeDisplay();

    ViewState* State() const { return _state.get(); }

    Q_INVOKABLE void btRefresh_Click();
    Q_INVOKABLE void LayoutRoot_PointerEntered();

signals:
    void OnUCPointerEntered();

private:
    /// Makes a part that lives at least as long as the view and is told of its life cycle.
    template <typename Part, typename... Arguments>
    Part* Add(Arguments&&... arguments);

    ControlLayer* Layer() const { return _state->controlLayer.get(); }
    UserControlMediaFileToastNotification* Toast() const { return _state->ucMediaFileToastNotification.get(); }

    const std::shared_ptr<ViewState> _state;
    const std::shared_ptr<StreamLifeCycle> _lifeCycle;

    ViewLayout* _layout = nullptr;
    PictureControls* _picture = nullptr;
    SoundControls* _sound = nullptr;
    ProfileChooser* _profiles = nullptr;
    VideoInformation* _information = nullptr;

    // Recording and snapshots.
    RecordingControl* _recording = nullptr;
    SnapshotControl* _snapshots = nullptr;

    // Pan, tilt, zoom, presets and focus.
    PTZControl* _ptz = nullptr;
    PresetsPanel* _presets = nullptr;
    UserControlFocus* _ucFocus = nullptr;

    // Listening, talking and commands.
    TalkControl* _talk = nullptr;
    CustomCommands* _commands = nullptr;
    PhonePanel* _phone = nullptr;
};
