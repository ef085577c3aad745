/*
 * Drives a view from camera look-up through decoder set-up to streaming and unloading.
 * InitializeAsync changes the camera and ends in InitializeFinalAsync, which the watch dog and
 * RefreshAsync also use to restart the same camera. Each run gets a token from Supersede, which
 * cancels the run before it, and consults it after waiting. The phase decides which calls are
 * accepted, and decoders leave the view through ReleaseDecoderAsync.
 */
#include "cameraview/stream/StreamLifeCycle.h"

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameraview/stream/TileThumbnail.h"
#include "controls/Commands.h"
#include "core/Strings.h"
#include "core/Timing.h"
#include "platform/logins/LogInRefusals.h"
#include "playback/MediaPlayer.h"
#include "streaming/rtsp/RTSPDecoder.h"

namespace {

/// A camera that was only glanced at keeps its tile's picture.
constexpr auto kLeastTimeForThumbnail = 6000ms;

QString IdentifierOf(const std::shared_ptr<StreamInfo>& si) {
    return si && si->ni ? si->ni->sID() : QString();
}

QString KindNameOf(const std::shared_ptr<NVTInfo>& camera) {
    return camera ? ToString(camera->mvtTye) : QString();
}

}  // namespace

// The start time is that of the view's construction, so the thumbnail rule in UnloadAsync measures
// the view's age and not that of the current stream.
StreamLifeCycle::StreamLifeCycle(std::shared_ptr<ViewState> state)
    : _state(std::move(state)),
      lStarTimeMS(Utility::GetElapsedTimeMS()),
      _watchDog(*_state, [this] { Detach(InitializeFinalAsync()); }) {}

// Each call is guarded separately, so a part that throws does not keep the later ones from being
// told.
void StreamLifeCycle::Tell(void (ViewPart::*event)()) const {
    for (const auto& part : _parts) Guarded([&] { (*part.*event)(); });
}

// The new token is in place before the old one is cancelled, so whatever the cancellation sets off
// already sees the new run.
CancelToken StreamLifeCycle::Supersede() {
    std::exchange(_run, {}).Cancel();
    return _run;
}

Task<> StreamLifeCycle::InitializeAsync(std::weak_ptr<IUserConrolDeviceView> host, std::shared_ptr<StreamInfo> si,
                                        bool bMultiView) {
    const auto self = shared_from_this();
    const QString sID = IdentifierOf(si);
    try {
        const CancelToken superseded = Supersede();
        _state->started = {};
        // Worked out while the state still holds the previous stream. Going from camera A to A is
        // a restart, from A to B a camera change; an empty identifier counts as a change.
        const bool bSameCamera = !sID.isEmpty() && sID == IdentifierOf(_state->si());
        Reset();
        // Set after Reset, which does nothing while the phase is Unloaded, as on a first call.
        // From here until Initialized, InitializeFinalAsync turns restarts away.
        _phase = Phase::LookingUp;
        // Reset may have cancelled the old token; without a fresh one InitializeFinalAsync would
        // take the view for disposed.
        _state->bDisposed = {};
        _state->SetMultiView(bMultiView);
        if (!bMultiView) _state->controlLayer->ShowFor();

        co_await DisposeDecoderAsync(bSameCamera ? DecoderEnd::Restart : DecoderEnd::CameraChange, superseded);
        co_await LookUpCameraAsync(si, superseded);
        if (superseded.IsCancelled()) co_return;

        _state->SetStreamInfo(si);
        if (!sID.isEmpty() && !_state->ni() && bMultiView) {  // the cell's camera has gone from the list
            _state->SetTip(XRUtils::GetString("please_select_a_device_by_holding_or_right_clicking_here_"));
        }
        _state->iucdvParent = host;
        // Comes before the parts are told, so that a restart requested by one of them is not
        // turned away.
        _phase = Phase::Initialized;
        Tell(&ViewPart::OnCameraChanged);
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from Initialize(). " + NL + "si?.ni?.gID: " + sID + NL +
                                 "si?.ni?.gID == null " + (sID.isEmpty() ? "True" : "False"),
                             ex);
        co_return;
    }
    co_await InitializeFinalAsync();
}

Task<> StreamLifeCycle::LookUpCameraAsync(std::shared_ptr<StreamInfo> si, CancelToken superseded) {
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    if (superseded.IsCancelled()) co_return;
    if (!si || !si->ni) {
        PCLUtility::AddLog("Strange si?.ni?.gID in Initialize: " + NL + "Configuration name si?.ni?.sName: ");
        co_return;
    }

    const QString sCell = QString("cell %1,%2 with stream: ").arg(_state->iRow).arg(_state->iColumn);
    // Copied first, because the next line can leave the record null when the camera is no longer
    // listed.
    const QString sName = si->ni->sName;
    si->ni = dictDevice->Find(si->ni->gID);
    PCLUtility::AddLog(si->ni ? "Initializing " + sCell : "The selected device no longer exists for  " + sCell + sName);
}

Task<> StreamLifeCycle::InitializeFinalAsync() {
    const auto self = shared_from_this();
    if (_phase == Phase::LookingUp) co_return;  // a set-up follows anyway
    if (_phase == Phase::Unloaded || _state->bDisposed.IsCancelled()) {
        PCLUtility::AddLog("UserControlDeviceView is disposed before its final initialization.");
        co_return;
    }

    const CancelToken superseded = Supersede();
    // Reset cancels only the disposal token, so this link is what makes it stop the set-up as
    // well.
    const auto disposal = _state->bDisposed.OnCancel([superseded] { superseded.Cancel(); });
    // Kept for the error text, as the state may show another camera by the time something fails.
    const auto camera = _state->ni();
    _watchDog.SetSettingUp(true);
    co_await DisposeDecoderAsync(DecoderEnd::Restart, superseded);
    try {
        if (!superseded.IsCancelled()) co_await SetUpAsync(superseded);
    } catch (const std::exception& ex) {
        // An overtaken run must not clear the flag or report a start on behalf of its successor.
        // The current run sets the event so that waiters are not left hanging.
        if (!superseded.IsCancelled()) {
            _state->SetIsDecoding(false);
            _state->started.Set();
        }
        ShowUnexpectedFailure(
            QString("Inner exception from InitializeFinal(). si.ni.mvtTye: %1. si.ni.onvifDevice: %2. ")
                .arg(KindNameOf(camera), camera && camera->onvifDevice ? "ONVIFDevice" : ""),
            ex);
    }
    // Only the latest run ends the setting-up state; an older one would end it while the newer is
    // still at work.
    if (!superseded.IsCancelled()) _watchDog.SetSettingUp(false);
}

// Forgetting comes before the restart for two reasons: SetUpAsync reads the refusals again, and
// the restart disposes the decoder whose address is needed here.
Task<> StreamLifeCycle::RefreshAsync() {
    if (const auto camera = _state->ni()) {
        // The stream that this view has taken, which the record may not tell, such as an ONVIF camera's.
        QList<QUrl> used;
        if (_state->decoder && !_state->decoder->StreamingUri.isEmpty()) used.append(_state->decoder->StreamingUri);
        CredentialRefusals::Forget(*camera, used);
    }
    _state->ClearVerdict();
    return InitializeFinalAsync();
}

Task<> StreamLifeCycle::SetUpAsync(CancelToken superseded) {
    Tell(&ViewPart::OnSetupStarted);
    _state->SetConcurrentH264Warning(false);

    const auto camera = _state->ni();
    if (!camera) {
        _state->SetIsDecoding(false);
        _state->started.Set();
        if (!_state->bMultiView()) co_return;
        _state->SetTip(
            XRUtils::GetString("please_select_a_device_by_holding_touch_screen_or_right_clicking_mouse_here_"));
        co_return;
    }
    _state->SetShowStatus(camera->bActive);
    // An inactive camera gets no stream, yet the event is set because the set-up is complete.
    if (!camera->bActive) co_return _state->started.Set();
    // Asking again would only count as one more failed log-in. Log-ins that got no answer are let go again by the
    // count after a while, so the stream is set up and watched all the same, and waits for that.
    if (const QString sRefused = CredentialRefusals::Of(*camera); !sRefused.isNull()) {
        _state->SetIsDecoding(false);
        _state->SetTip(sRefused);
        if (CredentialRefusals::HoldOf(*camera) != LogInRefusals::Hold::Unanswered) co_return _state->started.Set();
    }

    const auto outcome = co_await _factory->MakeAsync(superseded);
    // Made starts the stream and the watch dog. TryLater sets the event and still starts the watch
    // dog. Impossible starts nothing, and sets the event only if this run is still current.
    if (outcome == DecoderFactory::Outcome::Made) StartStream();
    if (outcome != DecoderFactory::Outcome::Made && !superseded.IsCancelled()) _state->started.Set();
    if (outcome != DecoderFactory::Outcome::Impossible) _watchDog.WatchDog();
}

void StreamLifeCycle::StartStream() {
    Tell(&ViewPart::OnStreamStarting);
    _state->decoder->StartDecoding();
    Tell(&ViewPart::OnStreamStarted);
}

// Stops what the view shows but keeps the decoder in the state. ReleaseDecoderAsync takes it out
// later, once the parts have finished with it.
void StreamLifeCycle::Reset() {
    if (_phase == Phase::Unloaded) return;
    _state->bDisposed.Cancel();
    _watchDog.Stop();
    _state->SetIsDecoding(false);
    RunCommand(
        [this] {
            // Rendering stops before the players it uses are disposed.
            if (_state->decoder) _state->decoder->StopRendering();
            ClearMediaPlayerElements();
        },
        "Exception from Reset():");
    Tell(&ViewPart::OnReset);
    // Until the next camera is in place, a host would take what it is told for that one's.
    _state->iucdvParent.reset();
    _state->Save_niCurrent();
}

void StreamLifeCycle::Unload() {
    if (_phase == Phase::Unloaded) return;
    Guarded("Exception from UserControlDeviceView_Unloaded(). ", [this] {
        // The phase changes last because Reset returns at once when it is Unloaded. A second
        // Unload therefore does nothing.
        Supersede();
        Reset();
        _phase = Phase::Unloaded;
        Detach(UnloadAsync(), "Exception from UserControlDeviceView_Unloaded(). ");
    });
}

Task<> StreamLifeCycle::UnloadAsync() {
    const auto self = shared_from_this();
    const PendingWork pending;
    // Taken now: an edit changes the listed record, which the view shows, in place.
    const auto camera = _state->ni();
    const auto origin = camera ? IPCameraUtility::PictureOriginOf(*camera) : IPCameraUtility::PictureOrigin{};
    const auto rtsp = _state->rtspDecoder();
    // Decided before the release, during which the parts may change the recording state. The
    // comparison is strict: with a limit of 6000 ms, exactly 6000 leaves no thumbnail and 6001
    // does.
    const std::chrono::milliseconds watched(Utility::GetElapsedTimeMS() - lStarTimeMS);
    // A recording leaves a thumbnail of its own.
    const bool bThumbnail =
        rtsp && rtsp->eRecordingState == RecordingState::Idle && watched > Scaled(kLeastTimeForThumbnail);

    // The empty token is one that no newer run cancels. If such a run takes the decoder first, the
    // result is null and disposal is left to it.
    const auto decoder = co_await ReleaseDecoderAsync(DecoderEnd::Unload, {});
    if (!decoder) co_return;
    // Disposal waits for the thumbnail, which is made from this same decoder.
    if (bThumbnail) co_await TileThumbnail::LeaveAsync(origin, rtsp);
    PCLUtility::AddLog("Disposing video decoder in UserControlDeviceView_Unloaded()");
    decoder->Dispose();
}

Task<std::shared_ptr<VideoDecoder>> StreamLifeCycle::ReleaseDecoderAsync(DecoderEnd reason, CancelToken superseded) {
    const auto decoder = _state->decoder;
    if (!decoder) co_return std::shared_ptr<VideoDecoder>();

    const PendingWork pending;
    // A part that fails is logged and the release goes on. Parts must not be added during these
    // waits, as that could invalidate the loop's iterators.
    for (const auto& part : _parts) {
        try {
            co_await part->BeforeDecoderDisposedAsync(reason);
        } catch (const std::exception& ex) {
            Utility::LogOrReport("Exception from DisposeDecoder():", ex);
        }
        // Checked after every wait. When two runs release the same decoder, the first to finish
        // empties the state's pointer; the other sees the difference and gets null, so only one
        // disposes it.
        if (superseded.IsCancelled() || _state->decoder != decoder) co_return std::shared_ptr<VideoDecoder>();
    }
    _state->decoder.reset();
    // Silences the decoder's status callback, since the decoder may live on for the thumbnail.
    _state->streamEnded.Cancel();
    ClearMediaPlayerElements();
    co_return decoder;
}

Task<> StreamLifeCycle::DisposeDecoderAsync(DecoderEnd reason, CancelToken superseded) {
    if (const auto decoder = co_await ReleaseDecoderAsync(reason, superseded)) decoder->Dispose();
}

void StreamLifeCycle::ClearMediaPlayerElements() {
    // Each pointer is emptied before its player is disposed, so a repeated call, as from Reset and
    // then ReleaseDecoderAsync, finds null and skips it.
    for (auto* player : {&_state->mpeVideo, &_state->mpeAudio}) {
        if (*player) std::exchange(*player, nullptr)->Dispose();
    }
}
