#pragma once

#include <memory>

#include "platform/Async.h"

class NVTInfo;
class ProfileChooser;
class SoundControls;
class VideoDecoder;
class ViewLayout;
class ViewState;

/// Finds the stream address of a view's camera and makes the decoder and players for its kind. Whoever awaits it keeps
/// the state and the parts alive.
class DecoderFactory {
public:
    enum class Outcome {
        Made,        ///< The state has a decoder, not yet started.
        TryLater,    ///< The camera did not tell its address.
        Impossible,  ///< The status says why, unless the set-up was superseded.
    };

    DecoderFactory(ViewState& state, const ViewLayout& layout, ProfileChooser& profiles, SoundControls& sound)
        : _state(state), _layout(layout), _profiles(profiles), _sound(sound) {}

    /// Changes nothing once `superseded` is cancelled. Throws for an address that is not absolute.
    Task<Outcome> MakeAsync(CancelToken superseded) const;

private:
    Task<Outcome> MakeForMJPEGAsync(std::shared_ptr<NVTInfo> camera, CancelToken superseded) const;
    Task<Outcome> MakeForONVIFAsync(std::shared_ptr<NVTInfo> camera, CancelToken superseded) const;
    Outcome MakeForRTSP(const NVTInfo& camera, const QString& sAddress) const;
    void Adopt(std::shared_ptr<VideoDecoder> decoder, const NVTInfo& camera, const QString& sAddress) const;
    void GiveUp(const QString& sTip) const;

    ViewState& _state;
    const ViewLayout& _layout;
    ProfileChooser& _profiles;
    SoundControls& _sound;
};
