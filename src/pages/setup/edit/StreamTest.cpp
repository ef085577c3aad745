#include "pages/setup/edit/StreamTest.h"

#include <QDeadlineTimer>

#include "cameras/CredentialRefusals.h"
#include "cameras/NVTUtility.h"
#include "cameras/access/AccessControl.h"
#include "cameras/setup/DeviceSetup.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "cameras/streams/StreamingAddress.h"
#include "core/Dialogs.h"
#include "core/Network.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "pages/setup/edit/WANAccess.h"
#include "pages/setup/edit/Within.h"
#include "platform/logins/LogInRefusals.h"
#include "playback/MediaPlayer.h"
#include "streaming/mjpeg/MJPEGDecoder.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "streaming/rtsp/StreamState.h"

namespace {

QString ONVIFSuccessText(VideoEncoding encoding) {
    switch (encoding) {
        case VideoEncoding::H264: return "Congratulations!  You have an H.264 encoded video stream.";
        case VideoEncoding::H265: return "Congratulations! You have an H.265 encoded stream.";
        case VideoEncoding::JPEG: return "Congratulations!  You have a JPEG encoded video stream.";
        default: return "Unknown video encoding: " + ToString(encoding);
    }
}

QString RTSPSuccessText(VideoEncoding encoding) {
    switch (encoding) {
        case VideoEncoding::H264:
            return "Congratulations! You have an H.264 encoded stream.  You can save it now. Some devices limit the "
                   "number of concurrent H.264 streams.";
        case VideoEncoding::H265: return "Congratulations! You have an H.265 encoded stream.  You can save it now.";
        case VideoEncoding::JPEG: return "Congratulations! You have a JPEG encoded stream.  You can save it now.";
        default: return "Unknown video encoding";
    }
}

/// What saving would refuse is not tried either: a port of 0, say, would only fail over every transport, as if the
/// camera were not there. Whether the form is refused.
bool SaysWhySavingRefuses(const CameraForm& form) {
    const QString sRefusal = form.AddressRefusal();
    if (!sRefusal.isNull()) Utility::ShowMessageAsync(sRefusal);
    return !sRefusal.isNull();
}

/// Shows and reports what a test throws.
Task<> WatchAsync(Task<> test, QString sMessage, QString sReport) {
    try {
        co_await test;
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync(sMessage + MessageOf(ex));
        Utility::LogOrReport(sReport, ex);
    }
}

/// What a door controller's test has read so far.
struct AccessControlLists {
    std::optional<std::vector<onvif::AccessPointInfo>> points;
    std::optional<std::vector<onvif::DoorInfo>> doors;
};

/// Reads the access points, then the doors, into `read` as they come, so that a test that stops waiting knows how
/// far they got. Nothing more is asked once `asking` is cancelled.
Task<bool> ReadAccessControlAsync(std::shared_ptr<ONVIFSetup> setup, QString sUserName, QString sPassword,
                                  std::shared_ptr<AccessControlLists> read, CancelToken asking) {
    const auto device = setup->Device();
    const DeviceClock clock(co_await setup->GetDeviceDateTimeAsync());
    if (asking.IsCancelled()) co_return false;
    read->points = co_await IPSecurity::GetAccessPointInfoListAsync(device, sUserName, sPassword, clock.Now());
    if (!read->points || asking.IsCancelled()) co_return false;
    read->doors = co_await IPSecurity::GetDoorInfoListAsync(device, sUserName, sPassword, clock.Now());
    co_return true;
}

}  // namespace

StreamTest::StreamTest(std::shared_ptr<CameraForm> form, std::shared_ptr<ONVIFSetup> setup)
    : _form(std::move(form)), _setup(std::move(setup)) {
    connect(_setup.get(), &ONVIFSetup::configured, this, &StreamTest::buttonTest_Click);
    connect(_form.get(), &CameraForm::transportChanged, this, [this] {
        _sRTSPPort = ONVIFSetup::kPortUnknown;
        Set(_sWANAccess, QString());
    });
}

void StreamTest::buttonTest_Click() {
    _form->CancelRun();
    _tested = {_form->sAddress.trimmed(), _form->sUserName, _form->sPassword};
    switch (_form->nvtType) {
        case NVTType::ONVIF:
            return Detach(
                WatchAsync(TestONVIFAsync(), "An error occurred during the video test:", "Exception in TestVideo():"));
        case NVTType::RTSP:
            return Detach(WatchAsync(TestRTSPStream(),
                                     "An error occurred during validation:", "Exception in btValidate_Click():"));
        case NVTType::MJPEG:
        case NVTType::QUARNEL:
            return Detach(WatchAsync(TestMJPEGAsync(), "An error occurred during validation:",
                                     "Exception in btTestVideo_Click() for MJPEG or Quarnel:"));
        default:
            Utility::ShowMessageAsync("Unhandled transport protocol: " + ToString(_form->transportProtocolSelected()) +
                                      "  Please report this error");
    }
}

void StreamTest::abbWANAccess_Click() {
    Utility::ShowMessageAsync(_sWANAccess);
    Detach(Utility::CopyToClipboard(_sWANAccess));
}

QString StreamTest::DecoderLog() const {
    return _decoderLog ? _decoderLog->GetLog() : QString();
}

QString StreamTest::ShownRTSPURL() const {
    return PCLUtility::MaskSecrets(sRTSPURL);
}

Task<> StreamTest::TestONVIFAsync() {
    const auto self = shared_from_this();
    const auto device = _setup->Device();
    if (!device) co_return Utility::ShowMessageAsync("Please set up the device successfully before video test");
    // The address may have been changed since the set-up; one at which nothing can be asked is not tried. What saving
    // refuses is told in its words, whatever set-up would say.
    if (SaysWhySavingRefuses(*_form)) co_return;
    const QString sAddress = CameraForm::NormalizeAddress(_form->sAddress);
    if (const QString sError = NVTUtility::DeviceServiceAddressError(sAddress); !sError.isNull())
        co_return Utility::ShowMessageAsync(IPSecurity::kBadAddress + sError);

    const auto niTemp = std::make_shared<NVTInfo>();
    _form->WriteTo(*niTemp);
    niTemp->mvtTye = NVTType::ONVIF;
    niTemp->sMake = device->sMake;
    niTemp->sModel = device->sModel;
    niTemp->onvifDevice = device;
    niTemp->iONVIF_RTSP_OverwritePort = -1;  // the decoder applies it

    const auto run = _form->BeginRun(_setup->bIsONVIFNVT ? "Testing video..." : "");
    const auto end = qScopeGuard([&] {
        _form->EndRun(run);
        Detach(Utility::CleanSettingsContainingAsync(niTemp->sID()));  // the stream addresses found for it
    });
    if (!_setup->bIsONVIFNVT) co_return co_await TestAccessControlAsync(run);

    _setup->SetMediaProfiles();
    if (_setup->ProfileToken().isNull()) co_return Utility::ShowMessageAsync("Please select a profile");
    co_await TestVideo(niTemp, _setup->ProfileToken(), run);
}

Task<> StreamTest::TestAccessControlAsync(CancelToken run) {
    const auto finish = [&](bool bWorks, const QString& sText) {
        _form->bSetupCompleted = bWorks;
        emit _form->changed();
        Utility::ShowMessageAsync(sText);
    };

    // A device that answers its clock and then nothing keeps the user no longer than the other tests do.
    const auto read = std::make_shared<AccessControlLists>();
    const CancelToken asking;
    const auto leaving = run.OnCancel([asking] { asking.Cancel(); });
    auto reading = ReadAccessControlAsync(_setup, _form->sUserName, _form->sPassword, read, asking);
    const auto ended = co_await WithinAsync(std::move(reading), Scaled(ONVIFSetup::kAskingLimit), run);
    asking.Cancel();
    if (run.IsCancelled()) co_return;
    // What the device met the limit with is said after the list that it held up.
    const QString sLate = ended ? QString() : NL + ONVIFSetup::NoAnswerWithinLimit();
    if (!read->points) co_return finish(false, "Retrieving access points failed." + sLate);
    if (!read->doors) co_return finish(false, "Retrieving door information failed." + sLate);

    QString sText = "Access control test succeeded.  " + NL + "Access Points:";
    for (const auto& point : *read->points) {
        sText += NL + point.Name + ":  From area " + point.AreaFrom + " to area " + point.AreaTo + ".   " +
                 point.Description;
    }
    sText += NL + NL + "Doors:";
    for (const auto& door : *read->doors) sText += NL + door.Name + ": " + door.Description;
    finish(true, sText);
}

Task<> StreamTest::TestVideo(std::shared_ptr<NVTInfo> niTemp, QString sProfileToken, CancelToken run) {
    do {
        niTemp->transportProtocol =
            IPCameraUtility::ConvertDorvantTransportProtocolToONVIF(_form->transportProtocolSelected());
        const CancelToken asking;
        const auto leaving = run.OnCancel([asking] { asking.Cancel(); });
        const auto uri = co_await WithinAsync(
            IPCameraUtility::GetStreamingURL(niTemp, sProfileToken, "TestVideo", asking, ONVIFSetup::kAskingTimeout),
            Scaled(ONVIFSetup::kAskingLimit), run);
        asking.Cancel();
        if (run.IsCancelled()) co_return;
        const QString sUnanswered = uri ? niTemp->onvifDevice->sUnanswered : ONVIFSetup::NoAnswerWithinLimit();
        const QString sUri = uri.value_or(QString());
        if (sUri.isEmpty()) {
            // Another profile would be asked with the same credentials. Held back, they are told as the view tells
            // them.
            if (uri && IPSecurity::IsCredentialsRefusal(*niTemp->onvifDevice)) {
                const QString sHeld = CredentialRefusals::Of(*niTemp);
                co_return Utility::ShowMessageAsync(sHeld.isNull() ? niTemp->onvifDevice->sError : sHeld);
            }
            // A device that is down, or answers with no ONVIF at all, would answer every profile the same.
            if (!sUnanswered.isEmpty()) {
                co_return Utility::ShowMessageAsync(
                    XRUtils::GetString("unable_to_retrieve_the_streaming_url_from_the_onvif_device_at_")
                        .arg(niTemp->sAddress) +
                    NL + sUnanswered);
            }
            co_return Utility::ShowMessageAsync(
                "Unable to retrieve the streaming URL for the selected media profile.  Please try a different media "
                "profile and try again. ");
        }

        Set(sRTSPURL, sUri);
        const int iOverwritePort = _form->bONVIF_RTSP_OverwritePort ? _form->iONVIF_RTSP_OverwritePort : -1;
        _sRTSPPort = QString::number(_form->bONVIF_RTSP_OverwritePort ? iOverwritePort : QUrl(sUri).port(554));
        const Outcome outcome = co_await PlayRTSPAsync(QUrl(sUri), iOverwritePort, run);
        if (outcome.bPlayed) {
            if (!_form->bEditMode) Utility::ShowMessageAsync(ONVIFSuccessText(*videoEncoding));
            co_return co_await WriteWANAccessAsync(run);
        }
        if (run.IsCancelled()) co_return;
        if (!outcome.sRefusal.isNull()) co_return Utility::ShowMessageAsync(outcome.sRefusal);
        if (!FallBack(outcome.sFailure)) co_return;
    } while (true);
}

Task<> StreamTest::WriteWANAccessAsync(CancelToken run) {
    if (!PCLUtility::IsIPPrivate(_form->sAddress)) co_return;
    const auto sHost = QUrl("http://" + _form->sAddress).host();
    const auto sPublicIP = co_await Utility::GetPublicIP();
    if (run.IsCancelled()) co_return;

    const WANAccess access{sHost, sPublicIP.isEmpty() ? "<your public IP>" : sPublicIP, _setup->sONVIFPort, _sRTSPPort,
                           _setup->sSnapshotPort};
    Set(_sWANAccess, access.Instructions());
    _setup->Device()->sWANAccess = _sWANAccess;
}

Task<> StreamTest::TestRTSPStream() {
    const auto self = shared_from_this();
    // Saving refuses every address that names no RTSP host and port, and a snapshot address that names none.
    if (SaysWhySavingRefuses(*_form)) co_return;
    const QUrl uri(_form->sAddress.trimmed());

    const auto run = _form->BeginRun();
    const auto end = qScopeGuard([&] { _form->EndRun(run); });
    for (;;) {
        const Outcome outcome = co_await PlayRTSPAsync(uri, -1, run);
        if (outcome.bPlayed) break;
        if (run.IsCancelled()) co_return;
        if (!outcome.sRefusal.isNull()) co_return Utility::ShowMessageAsync(outcome.sRefusal);
        if (!FallBack(outcome.sFailure)) co_return;
    }
    if (!_form->bEditMode) Utility::ShowMessageAsync(RTSPSuccessText(*videoEncoding));
    co_await ValidateSnapshotURL(run);
}

Task<> StreamTest::ValidateSnapshotURL(CancelToken run) {
    _form->sSnapshotURL = _form->sSnapshotURL.trimmed();
    emit _form->changed();
    if (_form->sSnapshotURL.isEmpty()) co_return;
    const QString sAsked = _form->sSnapshotURL;

    QByteArray abSnapshot;
    try {
        abSnapshot = co_await Snapshot::GetSnapshotTupleAsync(ParseSnapshotAddress(_form->sSnapshotURL),
                                                              _form->sUserName, _form->sPassword);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    // A log-in page is an answer too, but no snapshot.
    const QImage picture = co_await RunOnWorker([&] { return QImage::fromData(abSnapshot); });
    const bool bWorks = !picture.isNull();
    if (run.IsCancelled()) co_return;
    Set(_biSnapshot, picture);
    // An entry changed while the picture came: it would pass for a picture of the camera as it is entered now.
    if (bWorks && _form->sSnapshotURL.trimmed() == sAsked) emit snapshotRead(abSnapshot);
    if (!_form->bEditMode)
        Utility::ShowMessageAsync(bWorks ? "Congratulations!  The snapshot works."
                                         : "Sorry, the snapshot URL test failed.");
}

Task<> StreamTest::TestMJPEGAsync() {
    const auto self = shared_from_this();
    // Saving takes a phone's address down to its host and port first, and refuses what then names none.
    _form->ShortenPhoneAddress();
    if (SaysWhySavingRefuses(*_form)) co_return;
    const QUrl uri = _form->IsQuarnel() ? QUrl("http://" + _form->sAddress + "/mjpeg", QUrl::StrictMode)
                                        : QUrl(_form->sAddress.trimmed());

    const auto run = _form->BeginRun();
    const auto end = qScopeGuard([&] { _form->EndRun(run); });
    MJPEGDecoder decoder;
    decoder.img = _canvas;
    bool bPlayed = false;
    try {
        bPlayed = co_await PlayAsync(&decoder, uri, run);
    } catch (const Error& ex) {
        if (ex.Kind() != ErrorKind::InvalidArgument) throw;
        // The address is one that the decoder could not use.
        const QString sMessage =
            "An error occurred during validation for " + uri.toString(QUrl::RemoveUserInfo) + ": " + ex.Message();
        PCLUtility::AddLog(sMessage);
        co_return Utility::ShowMessageAsync(sMessage);
    }
    if (bPlayed) {
        Utility::ShowMessageAsync(
            "Congratulations! The video URL has been validated, and you can save this configuration now.");
    } else if (run.IsCancelled()) {
        co_return;
    } else if (decoder.bCredentialsRefused || decoder.bCredentialsUnanswered) {
        Utility::ShowMessageAsync(decoder.sVideoFailureInformation);  // as the camera's view says it
    } else {
        Utility::ShowMessageAsync("Sorry, the streaming failed. Message from the MJPEG decoder: " +
                                  decoder.sVideoFailureInformation);
    }
}

Task<StreamTest::Outcome> StreamTest::PlayRTSPAsync(QUrl uri, int iOverwritePort, CancelToken run) {
    RTSPDecoder decoder;
    decoder.img = _canvas;
    decoder.MpeVideo = std::make_shared<MediaPlayer>(_canvas);
    decoder.MpeAudio = std::make_shared<MediaPlayer>();
    decoder.transportProtocol = _form->transportProtocolSelected();
    decoder.iRTSP_OverwritePort = iOverwritePort;
    const auto sLastStatus = std::make_shared<QString>();
    decoder.StatusPropertySetter = [form = _form, sLastStatus](const QString& sStatus) {
        *sLastStatus = sStatus;
        form->SetStatus(sStatus);
    };

    Outcome outcome{.bPlayed = co_await PlayAsync(&decoder, uri, run)};
    if (outcome.bPlayed) {
        videoEncoding = decoder.videoEncoding();
    } else if (decoder.State().bCredentialsRefused || decoder.State().bHeldBack) {
        // Held back for log-ins without a verdict, the account is held back on every transport alike.
        outcome.sRefusal = decoder.sVideoFailureInformation;
    } else if (!decoder.sVideoFailureInformation.isEmpty()) {
        outcome.sFailure = decoder.sVideoFailureInformation;
    } else if (decoder.State().bGivenUp) {
        outcome.sFailure = *sLastStatus;  // it says why it stopped
    }
    co_return outcome;
}

Task<bool> StreamTest::PlayAsync(VideoDecoder* decoder, QUrl uri, CancelToken run) {
    const auto iPicturesBefore = _canvas->PresentedCount();
    Set(_biSnapshot, QImage());
    _decoderLog = decoder->debugLogger;
    decoder->StreamingUri = uri;
    decoder->sUserName = _form->sUserName;
    decoder->sPassword = _form->sPassword;
    decoder->StartDecoding();

    // Playing begins a moment before the first picture, which the user should get to see.
    const auto* rtsp = dynamic_cast<const RTSPDecoder*>(decoder);
    const auto isUndecided = [&] {
        if (rtsp && rtsp->State().bHeldBack) return false;  // nothing goes until the count lets it go by itself
        return !decoder->bVideoPlayStarted ||
               (*decoder->bVideoPlayStarted && _canvas->PresentedCount() == iPicturesBefore);
    };
    // Nor is a log-in cut short, as the camera's view does not cut it short: the camera has counted it, and whether
    // it refused the password is what the user needs to hear. Each gets its own time, from when it went, however
    // late in the test that was; a turn is waited for as long as a log-in would take.
    const QDeadlineTimer deadline(Scaled(12s));
    const QDeadlineTimer latestTurn(Scaled(12s + LogInRefusals::kLogInTimeout));
    const auto isLoggingIn = [&] {
        if (rtsp) {
            const StreamState& state = rtsp->State();
            if (state.logInSent) {
                return std::chrono::steady_clock::now() - *state.logInSent < Scaled(LogInRefusals::kLogInTimeout);
            }
            return state.bWaitingForTurn && !latestTurn.hasExpired();
        }
        const auto* mjpeg = dynamic_cast<const MJPEGDecoder*>(decoder);
        return mjpeg && mjpeg->IsAskingAgain() && !latestTurn.hasExpired();
    };
    while (isUndecided() && (!deadline.hasExpired() || isLoggingIn()) && co_await Delay(100ms, run)) {
    }
    co_return !run.IsCancelled() && decoder->bVideoPlayStarted == true;
}

bool StreamTest::FallBack(const QString& sFailure) {
    switch (_form->transportProtocolSelected()) {
        case TransportProtocol::HTTP:
            _form->SetTransport(TransportProtocol::TCP);
            _form->SetStatus(
                "Sorry, the preferred RTSP over HTTP streaming failed. Let us try RTSP over TCP.  Testing the video "
                "using RTSP over TCP...");
            return true;
        case TransportProtocol::TCP:
            _form->SetTransport(TransportProtocol::UDP);
            _form->SetStatus(
                "Sorry, the  RTSP over TCP streaming failed. Let us try the last transport protocol: RTP over UDP.  "
                "Testing the video using RTSP over UDP...");
            return true;
        case TransportProtocol::UDP: break;
    }
    Utility::ShowMessageAsync(
        "Sorry, video streaming failed. Please make sure that the IP address is correct and you can connect to this "
        "device from this phone." +
        (sFailure.isEmpty() ? QString() : NL + NL + PCLUtility::MaskSecrets(sFailure)));
    _form->SetTransport(TransportProtocol::TCP);
    return false;
}
