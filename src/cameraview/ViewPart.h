#pragma once

#include "cameraview/ViewState.h"

/// Why a view lets go of its decoder.
enum class DecoderEnd {
    Restart,       ///< The same camera is set up again.
    CameraChange,  ///< Another camera, or none, takes its place.
    Unload,        ///< The view is left, also by quitting.
};

/// One ability of a camera view, with its own state. The view makes it, offers it to QML and tells it of its life
/// cycle. A part knows the shared state but not the view, and its coroutines may outlive both page and view.
///
///     Initialize   OnReset, BeforeDecoderDisposedAsync, OnCameraChanged, then a set-up
///     a set-up     BeforeDecoderDisposedAsync, OnSetupStarted, and if it comes to a stream,
///                  OnStreamStarting and OnStreamStarted
///     unloading    OnReset, BeforeDecoderDisposedAsync
class ViewPart : public ObservableObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ViewPart(std::shared_ptr<ViewState> state) : _state(std::move(state)) {}

    /// The view is done with its camera, if it had one: end whatever is being done to that.
    virtual void OnReset() {}
    /// The state has a new stream record, perhaps without a camera: forget what was known of the last.
    virtual void OnCameraChanged() {}
    virtual void OnSetupStarted() {}
    /// The state has a new decoder and its players, none of which has been started.
    virtual void OnStreamStarting() {}
    /// The state has a new decoder, which has just been started. There is no picture yet.
    virtual void OnStreamStarted() {}
    /// The state keeps its camera and its decoder until the task ends. Called only while there is a decoder, and
    /// again if another reason comes up meanwhile. Quitting waits for it.
    virtual Task<> BeforeDecoderDisposedAsync(DecoderEnd) { co_return; }
    virtual void OnStretchChanged() {}

protected:
    const std::shared_ptr<ViewState> _state;
};
