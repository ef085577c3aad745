/*
 * Presents a stream that runs on a thread of its own to the view. `StartDecoding` checks the
 * address, gathers the settings into options and starts the thread, and later calls for the
 * pipeline are posted to it. State comes back through the publisher, whose notice is dispatched
 * and makes `TakeState` copy the news into the decoder's fields; status texts are dispatched in
 * the same way. The recorder is shared with the stream, and recording calls go to it directly.
 * `Dispose` ends the recorder's stream first and then the thread, after which nothing more can be
 * posted.
 */
#include "streaming/rtsp/RTSPDecoder.h"

#include "core/Log.h"
#include "playback/VideoCanvas.h"
#include "streaming/StreamThread.h"
#include "streaming/recording/Recorder.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPStream.h"
#include "streaming/rtsp/StreamSummary.h"

namespace {

// The default ports apply only where the address names none.
constexpr int kHTTPPort = 80;
constexpr int kRTSPPort = 554;
constexpr int kPortMax = 65535;

/// An address as it may be shown.
QString Shown(const QUrl& uri) {
    // The first log entry of `StartDecoding` is written before `TakeCredentials` has run, when the
    // address may still hold a password.
    return PCLUtility::MaskSecrets(uri.toString(QUrl::RemoveUserInfo));
}

}  // namespace

RTSPDecoder::RTSPDecoder()
    : _log(std::make_shared<DecoderLog>(debugLogger,
                                        [this, dispatch = coreDispatcher()](const QString& sStatus) {
                                            // The text is captured by value, since the dispatched
                                            // call may run after the log's call has returned.
                                            dispatch([this, sStatus] {
                                                // A copy, since the view may dispose of the decoder from within.
                                                if (const auto setter = StatusPropertySetter) setter(sStatus);
                                            });
                                        })),
      _state(std::make_unique<StreamState>()),
      _recorder(std::make_shared<Recorder>(debugLogger)) {}

RTSPDecoder::~RTSPDecoder() {
    // This also covers a decoder that is destroyed without `Dispose`; after a `Dispose` it is a
    // second call.
    _recorder->EndStream();
}

void RTSPDecoder::StartDecoding() {
    if (bDisposed) return;
    VideoDecoder::StartDecoding();
    AddLog("Provided streaming URL: " + Shown(StreamingUri));
    if (StreamingUri.isEmpty()) return ShowStatus("Empty streaming URL", true);

    // A URL can be valid and still have no host, such as a bare path, which leaves nothing to
    // connect to.
    if (!StreamingUri.isValid() || StreamingUri.host().isEmpty()) {
        const QString sStatus = "Error: the URL for streaming appears to be wrong:" + Shown(StreamingUri);
        PCLUtility::AddLog(sStatus);
        return ShowStatus(sStatus, true);
    }
    try {
        StartStream(PrepareOptions());
    } catch (const std::exception& ex) {
        // A wrong setting, such as a port above 65535, is only shown. Other errors are also logged
        // and become the failure information of the video.
        if (KindOf(ex) == ErrorKind::InvalidArgument) {
            return ShowStatus("Error in starting decoding:" + MessageOf(ex), true);
        }
        ShowStatus("Error: " + MessageOf(ex), true);
        LogException("Exception in StartDecoding().", ex);
        bVideoPlayStarted = false;
        sVideoFailureInformation = "Error in starting RTSP decoding: " + MessageOf(ex);
    }
}

RTSPOptions RTSPDecoder::PrepareOptions() {
    // This goes first, because the address is logged and copied into the options below and must
    // have lost its credentials by then.
    TakeCredentials();
    StreamingUri.setScheme("rtsp");
    // Path `/live` with query `ch=1` becomes `/live?ch=1`, and an empty path becomes `/`. The
    // encoded form keeps spaces and the like escaped, as a request line needs.
    sVideoStreamPath = StreamingUri.path().isEmpty() ? "/" : StreamingUri.path(QUrl::FullyEncoded);
    if (StreamingUri.hasQuery()) sVideoStreamPath += '?' + StreamingUri.query(QUrl::FullyEncoded);

    // An address without a port gives 80 for the HTTP tunnel and 554 for the other transports.
    _iPort = StreamingUri.port(transportProtocol == TransportProtocol::HTTP ? kHTTPPort : kRTSPPort);
    if (iRTSP_OverwritePort > kPortMax) throw Error(ErrorKind::InvalidArgument, "The port number is too large.");
    // A negative value means that nothing is overwritten. Only `_iPort` changes: the address keeps
    // its own port, and the text below shows -1 where it has none.
    if (iRTSP_OverwritePort >= 0) {
        _iPort = iRTSP_OverwritePort;
        ShowStatus(QString("Overwriting Port:%1  Original RTSP port:%2").arg(_iPort).arg(StreamingUri.port()), true);
    }
    AddLog("Used base URL: " + Shown(StreamingUri));
    AddLog("Transport protocol: " + ToString(transportProtocol));
    AddLog("DetaEndPoint port: " + QString::number(_iPort));

    return {.StreamingUri = StreamingUri,
            .sVideoStreamPath = sVideoStreamPath,
            .sHost = StreamingUri.host(),
            .iPort = _iPort,
            .iOverwritePort = iRTSP_OverwritePort,
            .transportProtocol = transportProtocol,
            .sUserName = sUserName,
            .sPassword = sPassword,
            .bMuted = bMuted,
            .RemoveAlphabetsInURL = RemoveAlphabetsInURL};
}

void RTSPDecoder::TakeCredentials() {
    // A user name set on the decoder wins over the address, whose password is then not used
    // either.
    if (!sUserName.isEmpty()) {
        AddLog("Use the specified credential.");
    } else if (StreamingUri.userInfo().isEmpty()) {
        AddLog("The credential is not specified and obtaining the credential from the RTSP URL failed.");
    } else {
        AddLog("The credential is not specified but is obtaining from the RTSP URL.");
        // Decoded, so that `p%40ss` in the address becomes the password `p@ss`.
        sUserName = StreamingUri.userName(QUrl::FullyDecoded);
        sPassword = StreamingUri.password(QUrl::FullyDecoded);
    }
    // The user info goes even where it was not used. A second start still finds credentials taken
    // from the address, since they are now in the decoder's own fields.
    StreamingUri = StreamingUri.adjusted(QUrl::RemoveUserInfo);
}

void RTSPDecoder::StartStream(const RTSPOptions& options) {
    using Layer = RTSPAuthenticator::Layer;
    if (!options.sUserName.isEmpty()) {
        // Remembered for `DoubtAcceptance`. With the HTTP tunnel it is the log-in at the HTTP
        // layer that is named.
        _logIn = RTSPAuthenticator::LogInOf(
            options, options.transportProtocol == TransportProtocol::HTTP ? Layer::HTTP : Layer::RTSP);
    }
    // The notice carries no state itself; `TakeState` fetches it once the dispatcher runs the
    // call.
    _publisher =
        std::make_shared<StatePublisher>([this, dispatch = coreDispatcher()] { dispatch([this] { TakeState(); }); });

    _recorder->EnableAudio(bEnableAudioInRecording);
    auto stream = std::make_unique<RTSPStream>(_log, _publisher, _recorder);
    // The pointer is taken before ownership moves into the thread. It is good only as long as
    // `_thread` is, so the two are cleared together.
    _stream = stream.get();
    _thread = std::make_unique<StreamThread>(std::move(stream), [stream = _stream] { return stream->StopAsync(); });

    // Gathered here, so that the stream's thread need not read the decoder's fields.
    const MediaOutput::Targets targets{.StreamingUri = StreamingUri,
                                       .img = img,
                                       .MpeVideo = MpeVideo,
                                       .MpeAudio = MpeAudio,
                                       .bUseOpenSouce = bUseOpenSouce,
                                       .bMuted = bMuted};
    // `Start` runs later on the other thread, when these locals are gone, hence the copies.
    _thread->Post([stream = _stream, options, targets, bPause = bPause] { stream->Start(options, targets, bPause); });
}

void RTSPDecoder::DoubtAcceptance() const {
    // Before a stream with a user name has been started there is no log-in to doubt, and the call
    // does nothing.
    if (_logIn) LogInRefusals::Doubt(*_logIn);
}

void RTSPDecoder::TakeState() {
    auto state = _publisher->Take();
    // Where there is nothing to take, the fields keep their values.
    if (!state) return;
    *_state = std::move(*state);

    bVideoPlayStarted = _state->bVideoPlayStarted;
    sVideoFailureInformation = _state->sVideoFailureInformation;
    sIPAddress = _state->sIPAddress;
    iWidth = _state->size.iWidth;
    iHeight = _state->size.iHeight;
    fDataRateMbits = _state->transport.fDataRateMbits;
    fFrameRate = _state->rtp.fFrameRate;
    _abJPEG = _state->abJPEG;
}

void RTSPDecoder::Dispose(bool bDisposing) {
    VideoDecoder::Dispose(bDisposing);
    _recorder->EndStream();
    // The stream goes with its thread, and from here on `Post` refuses calls, so the stale pointer
    // is not used before it is cleared.
    _thread.reset();
    _stream = nullptr;
}

MP4::StreamFormat RTSPDecoder::RecordingFormat() const {
    MP4::StreamFormat format = _recorder->Format();
    if (format.iWidth == 0) {
        // JPEG video has no parameter sets.
        format.iWidth = iWidth;
        format.iHeight = iHeight;
    }
    return format;
}

bool RTSPDecoder::StartRecording(std::shared_ptr<MP4::FragmentedFile> stream) {
    const bool bStarted = _recorder->StartRecording(std::move(stream));
    // Read back from the recorder, so that a start it refused does not show as a recording.
    eRecordingState = _recorder->eRecordingState();
    return bStarted;
}

Task<bool> RTSPDecoder::StartFinishingRecordingAsync() {
    // Set at once, since finishing goes on after this call returns. `FinishRecording` later
    // replaces it with the recorder's own state.
    eRecordingState = RecordingState::Processing;
    return _recorder->StartFinishingRecordingAsync();
}

RecordedAudio RTSPDecoder::TakeRecordedAudio() {
    return _recorder->TakeRecordedAudio();
}

std::size_t RTSPDecoder::RecordedPictureCount() const {
    return _recorder->RecordedPictureCount();
}

std::size_t RTSPDecoder::WaitedOutPictureCount() const {
    return _recorder->WaitedOutPictureCount();
}

void RTSPDecoder::FinishRecording() {
    _recorder->FinishRecording();
    eRecordingState = _recorder->eRecordingState();
}

// Queues the call for the stream's thread, where it may use the pipeline, and does not wait for
// it. The call must therefore not refer to the caller's locals. It is dropped, with false
// returned, before the start and after `Dispose`.
bool RTSPDecoder::Post(std::function<void(MediaPipeline&)> call) {
    if (!_thread) return false;
    _thread->Post([stream = _stream, call = std::move(call)] { call(stream->Pipeline()); });
    return true;
}

void RTSPDecoder::StopRendering() {
    Post([](MediaPipeline& pipeline) { pipeline.Output().StopRendering(); });
}

void RTSPDecoder::ReinitializeMediaPlayerElements() {
    Post([](MediaPipeline& pipeline) { pipeline.Output().ReinitializeMediaPlayerElements(); });
}

void RTSPDecoder::ShowStatus(const QString& sStatus, bool bLog) {
    _log->ShowStatus(sStatus, bLog);
}

QString RTSPDecoder::VideoInfo() const {
    // Describes the state last taken, which may lag behind the running stream.
    return VideoInfoBase() + DescribeStream(*_state, transportProtocol);
}

void RTSPDecoder::LogSummary() {
    AddLog(Shown(StreamingUri) + SummariseStream(*_state, _log->MessageCounts()));
}

VideoEncoding RTSPDecoder::videoEncoding() const {
    return _state->videoEncoding;
}

QString RTSPDecoder::AudioEncodingCommonName() const {
    return _state->description.AudioEncodingCommonName;
}

std::span<const std::uint8_t> RTSPDecoder::GetSPS() const {
    return _state->parameterSets.GetSPS();
}

std::span<const std::uint8_t> RTSPDecoder::pPS() const {
    // The bytes belong to `_state`, which `TakeState` overwrites, so the span must not be kept
    // beyond that.
    return _state->parameterSets.pPS;
}

PicturePtr RTSPDecoder::bgraLast() const {
    // Without an SPS there is no picture here, which rules out JPEG video and the time before the
    // parameter sets have arrived.
    return bUseOpenSouce && img && !GetSPS().empty() ? img->LastPicture() : nullptr;
}

std::chrono::duration<double> RTSPDecoder::tsRTSPHandshakeTime() const {
    return _state->HandshakeTime();
}
