#pragma once

#include <optional>
#include <vector>

#include "cameraview/ViewPart.h"
#include "cameraview/stream/DecoderFactory.h"
#include "cameraview/stream/StreamWatchDog.h"

/// Takes a view from camera to camera and from stream to stream, and tells its parts, which it owns.
///
/// Whatever is asked for last wins: it cancels the run under way, which stops at its next wait. A decoder is made and
/// started without a wait in between, so there is never more than one, and each is disposed.
class StreamLifeCycle : public std::enable_shared_from_this<StreamLifeCycle> {
public:
    explicit StreamLifeCycle(std::shared_ptr<ViewState> state);

    void Add(std::shared_ptr<ViewPart> part) { _parts.push_back(std::move(part)); }
    void SetDecoderFactory(const DecoderFactory& factory) { _factory.emplace(factory); }
    /// Calls every part, in the order in which they were added.
    void Tell(void (ViewPart::*event)()) const;

    Task<> InitializeAsync(std::weak_ptr<IUserConrolDeviceView> host, std::shared_ptr<StreamInfo> si, bool bMultiView);
    Task<> InitializeFinalAsync();
    /// The user asks for the camera again: what it refused, and the last decoder's verdict, no longer hold.
    Task<> RefreshAsync();
    void Unload();

private:
    enum class Phase { Unloaded, LookingUp, Initialized };

    void Reset();
    Task<> LookUpCameraAsync(std::shared_ptr<StreamInfo> si, CancelToken superseded);
    Task<> SetUpAsync(CancelToken superseded);
    void StartStream();
    Task<> UnloadAsync();

    /// Lets the parts finish with the decoder and takes it out of the view. Null when there is none, when another run
    /// has taken it meanwhile, or when that is left to the run that superseded this one.
    Task<std::shared_ptr<VideoDecoder>> ReleaseDecoderAsync(DecoderEnd reason, CancelToken superseded);
    Task<> DisposeDecoderAsync(DecoderEnd reason, CancelToken superseded);
    void ClearMediaPlayerElements();
    CancelToken Supersede();

    const std::shared_ptr<ViewState> _state;
    const std::int64_t lStarTimeMS;
    std::vector<std::shared_ptr<ViewPart>> _parts;
    std::optional<DecoderFactory> _factory;
    StreamWatchDog _watchDog;
    Phase _phase = Phase::Unloaded;
    CancelToken _run;
};
