/*
 * Turns a camera record into a stream address and leaves a configured decoder, not yet started, in
 * the view state. MakeAsync branches on the camera's kind: the MJPEG and ONVIF routes wait for an
 * address, while the RTSP route uses the stored one. Successful routes meet in Adopt, which checks
 * the address and installs the decoder. After each wait the routes look at the token before they
 * write to the state, so an overtaken run cannot disturb its successor.
 */
#include "cameraview/stream/DecoderFactory.h"

#include <QPointer>

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/setup/DeviceSetup.h"
#include "cameras/setup/PendingSetup.h"
#include "cameras/streams/StreamChoice.h"
#include "cameras/streams/StreamingAddress.h"
#include "cameraview/stream/ProfileChooser.h"
#include "cameraview/viewing/SoundControls.h"
#include "cameraview/viewing/ViewLayout.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "playback/MediaPlayer.h"
#include "streaming/mjpeg/MJPEGDecoder.h"
#include "streaming/rtsp/RTSPDecoder.h"

namespace {

QString NoAddressText() {
    return XRUtils::GetString("unable_to_obtain_a_streaming_url_");
}

}  // namespace

// Needs a camera in the state, as the record is used without a null check;
// StreamLifeCycle::SetUpAsync returns earlier when there is none. The decoding flag goes up before
// an address is known, and GiveUp takes it down again.
Task<DecoderFactory::Outcome> DecoderFactory::MakeAsync(CancelToken superseded) const {
    const auto camera = _state.ni();
    _sound.Restore();
    _state.SetIsDecoding(true);

    switch (camera->mvtTye) {
        case NVTType::LEGACY:
        case NVTType::MJPEG:
        case NVTType::QUARNEL: co_return co_await MakeForMJPEGAsync(camera, superseded);
        case NVTType::ONVIF: co_return co_await MakeForONVIFAsync(camera, superseded);
        case NVTType::RTSP:
            if (!camera->sAddress.isEmpty()) co_return MakeForRTSP(*camera, camera->sAddress);
            GiveUp(NoAddressText());
            co_return Outcome::Impossible;
    }
    // Reached only by kinds without a case above, since each case returns.
    const QString sUnknown = "Unknown device type of " + camera->sName;
    Utility::ShowMessageAsync(sUnknown);
    GiveUp(sUnknown);
    co_return Outcome::Impossible;
}

Task<DecoderFactory::Outcome> DecoderFactory::MakeForMJPEGAsync(std::shared_ptr<NVTInfo> camera,
                                                                CancelToken superseded) const {
    // The view's area lets the address be picked to suit its size: a view of 640 by 360 passes
    // 230400.
    const auto iPixelCount = static_cast<int>(_layout.Size().width() * _layout.Size().height());
    const QString sAddress = co_await IPCameraUtility::GetJPEGURL(camera, iPixelCount);
    if (superseded.IsCancelled()) co_return Outcome::Impossible;
    if (sAddress.isEmpty()) {
        GiveUp(NoAddressText());
        co_return Outcome::Impossible;
    }

    const auto decoder = std::make_shared<MJPEGDecoder>();
    decoder->img = _state.img;
    decoder->bRun = _state.bRun;
    Adopt(decoder, *camera, sAddress);
    // Made after Adopt, which throws for a bad address, so that a rejected camera leaves no player
    // behind.
    if (camera->mvtTye == NVTType::QUARNEL) _state.mpeAudio = std::make_shared<MediaPlayer>();
    co_return Outcome::Made;
}

// Works in three steps, each needing the one before: finish a pending device set-up, settle on a
// profile token, then ask for that profile's address.
Task<DecoderFactory::Outcome> DecoderFactory::MakeForONVIFAsync(std::shared_ptr<NVTInfo> camera,
                                                                CancelToken superseded) const {
    const auto si = _state.si();
    if (camera->bONVIFInfoPending) {
        _state.SetTip(camera->sName + XRUtils::GetString("_is_waiting_for_onvif_setup_"));
        const auto d = co_await IPSecurity::CompletePendingSetupAsync(camera, {}, superseded);
        if (superseded.IsCancelled() || !d) co_return Outcome::Impossible;
        if (!d->sError.isEmpty()) {
            GiveUp(IPSecurity::IsCredentialsRefusal(*d) ? d->sError : "ONVIF setup error: " + d->sError);
            co_return Outcome::Impossible;
        }
        // The page could not choose the profile before the device was known.
        if (si->sProfileToken.isNull() && !_state.bMultiView()) si->sProfileToken = d->sSingleViewProfileToken();
    }

    // A token already in the stream record skips the question. The test is for null, so only a
    // token that was not set opens the chooser.
    if (si->sProfileToken.isNull()) co_await _profiles.ChooseAsync(superseded);
    if (superseded.IsCancelled()) co_return Outcome::Impossible;
    // Still null when the user cancelled or the device had no profile to offer.
    if (si->sProfileToken.isNull()) {
        GiveUp("Unable to obtain the media profile.");
        co_return Outcome::Impossible;
    }

    const QString sAddress =
        co_await IPCameraUtility::GetStreamingURL(camera, si->sProfileToken, "InitializeFinalAsync");
    if (superseded.IsCancelled()) co_return Outcome::Impossible;
    if (sAddress.isEmpty()) {
        GiveUp(NoAddressText());
        // Unlike Impossible, this makes SetUpAsync start the watch dog although there is no
        // decoder.
        co_return Outcome::TryLater;
    }
    co_return MakeForRTSP(*camera, sAddress);
}

// Contains no wait, so the caller's last look at the token still holds when the decoder is
// installed.
DecoderFactory::Outcome DecoderFactory::MakeForRTSP(const NVTInfo& camera, const QString& sAddress) const {
    const auto decoder = std::make_shared<RTSPDecoder>();
    decoder->img = _state.img;
    decoder->transportProtocol = IPCameraUtility::ConvertONVIFTTransportProtocolToDorvant(camera.transportProtocol);
    decoder->iRTSP_OverwritePort = camera.iONVIF_RTSP_OverwritePort;
    decoder->bUseOpenSouce = _state.bUseOpenSouce;
    Adopt(decoder, camera, sAddress);
    // The state and the decoder share each player. StreamLifeCycle disposes them through the
    // state's pointers.
    decoder->MpeAudio = _state.mpeAudio = std::make_shared<MediaPlayer>();
    decoder->MpeVideo = _state.mpeVideo = std::make_shared<MediaPlayer>(_state.img);
    return Outcome::Made;
}

// Checks the address before it touches the state, so a throw leaves the state as it was. For
// example, " /live " is trimmed to "/live", which has no scheme, counts as relative and throws.
void DecoderFactory::Adopt(std::shared_ptr<VideoDecoder> decoder, const NVTInfo& camera,
                           const QString& sAddress) const {
    decoder->StreamingUri = QUrl(sAddress.trimmed());
    if (!decoder->StreamingUri.isValid() || decoder->StreamingUri.isRelative()) {
        throw Error(ErrorKind::InvalidArgument, "The camera's address is not a valid absolute address.");
    }
    decoder->sUserName = camera.sUserName;
    decoder->sPassword = camera.sPassword;
    decoder->bPause = _state.bPause;

    // A decoder can outlast its place in the view, while it makes the thumbnail.
    _state.streamEnded = {};
    _state.BeginDecoderStatus();
    // The callback keeps its own copy of this stream's token, which must therefore be renewed
    // first. Once the stream is released, late texts from the old decoder are dropped, even when
    // the state already holds a new token. The QPointer covers a state that has been destroyed.
    decoder->StatusPropertySetter = [state = QPointer(&_state), ended = _state.streamEnded](const QString& sStatus) {
        if (state && !ended.IsCancelled()) state->ShowDecoderStatus(sStatus);
    };
    _state.decoder = std::move(decoder);
}

// Writes to the state unconditionally, so callers look at the token first after a wait.
void DecoderFactory::GiveUp(const QString& sTip) const {
    _state.SetIsDecoding(false);
    _state.SetTip(sTip);
}
