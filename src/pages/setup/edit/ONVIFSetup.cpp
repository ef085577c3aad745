/*
 * Sets up an ONVIF device, either from the address in the form or from a stored camera, and feeds
 * the add/edit page with its properties, profiles and snapshot. Both ways meet in
 * ONVIFDeviceInfoRetrievalCallback, which fills the lists, keeps the device and then signals that
 * a stream test may start. Progress and cancelling go through the run token of the shared
 * CameraForm, while the snapshot search has a token of its own, `_choice`. Code that resumes after
 * a wait checks its token before it touches the members, since the page may have moved on to
 * another device.
 */
#include "pages/setup/edit/ONVIFSetup.h"

#include "cameras/CredentialRefusals.h"
#include "cameras/NVTUtility.h"
#include "cameras/ViewModels.h"
#include "cameras/device/DeviceTime.h"
#include "cameras/setup/ConfigurationChoice.h"
#include "cameras/setup/DeviceSetup.h"
#include "cameras/setup/MediaProfiles.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "cameras/streams/StreamChoice.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "pages/setup/edit/Within.h"

namespace {

int WindowPixelCount() {
    const QSize window = IPSecurity::GetWindowSize();
    return window.width() * window.height();
}

// The port a URL really uses: an explicit one wins, otherwise 443 for https and 80 for every other
// scheme.
int PortOf(const QUrl& url) {
    return url.port(url.scheme() == "https" ? 443 : 80);
}

// Picks the message by what `sError` holds: a time-out gets what the request met plus advice,
// refused credentials are told as they are, and anything else is followed by the hint about the
// log.
QString ContactFailureText(const ONVIFDevice& d) {
    const QString& sError = d.sError;
    if (sError.contains(IPSecurity::kContactTimedOut)) {
        // What the request met comes first: the advice after it is only a guess.
        QString sText = XRUtils::GetString("unable_to_get_a_response_from_the_onvif_device_") + NL;
        if (!d.sUnanswered.isEmpty()) sText += d.sUnanswered + NL;
        return sText +
               XRUtils::GetString(
                   "one_possibility_is_a_firewall_blocking_the_communication_between_kestrove_and_your_camera_") +
               XRUtils::GetString("a_user_told_us_that_he_has_to_put_kestrove_in_the_game_priority_mode_within_avast_");
    }
    if (sError == IPSecurity::CredentialsRefusedText()) return sError;
    return sError + NL +
           "If you are sure this device is ONVIF conformant, you could examine or email us the debugging log by "
           "clicking button Mail Log.";
}

// Gives ten entries, label and value in turn, so the order matters to the page. The list is never
// empty, even for a device that told nothing, and IsDataRetrieved relies on that.
QStringList DeviceProperties(const ONVIFDevice& d) {
    const auto shown = [](const QString& sValue) { return sValue.isEmpty() ? "N/A" : sValue; };
    return {XRUtils::GetString("brand"),
            shown(d.sMake),
            XRUtils::GetString("model"),
            shown(d.sModel),
            XRUtils::GetString("firmware"),
            shown(d.sFirmwareVersion),
            XRUtils::GetString("hardware_id"),
            shown(d.sHardwareId),
            "S/N",
            shown(d.sSerialNumber)};
}

/// What opening a stored camera learns of its device `d`.
struct Asked {
    std::shared_ptr<ONVIFDevice> d;
    // Read before the profiles. When it is silent, the profiles have not been asked for at all.
    IPSecurity::ClockReading clock;
    bool bRefused = false;
};

// The arguments are taken by value because this may still be running after the caller has stopped
// waiting for it.
Task<Asked> AskProfilesAsync(std::shared_ptr<ONVIFDevice> d, NVTInfo camera, QString sAddress,
                             std::function<void(const QString&)> showStatus, CancelToken asking) {
    Asked asked{.d = std::move(d)};
    asked.clock = co_await IPSecurity::ReadDeviceClockAsync(sAddress, ONVIFSetup::kAskingTimeout);
    // A device that took the connection and said nothing would leave the next request as long without an answer.
    if (asked.clock.bSilent || asking.IsCancelled()) co_return asked;
    showStatus("Retrieving media profiles...");
    // ONVIF log-ins carry a time stamp, so the device's own time, read just before, goes along
    // with the credentials.
    asked.bRefused = co_await IPSecurity::RetrieveMediaProfiles(
        asked.d, camera.sUserName, camera.sPassword, asked.clock.dtDevice, {}, asking, ONVIFSetup::kAskingTimeout);
    co_return asked;
}

}  // namespace

// Starts a set-up from the address in the form. It returns at once; the result comes later through
// `onResult`, unless the run is cancelled first.
void ONVIFSetup::abbSetup_Click() try {
    PCLUtility::StartLogging();
    if (_form->sAddress.isEmpty())
        return Utility::ShowMessageAsync("Please enter the address for the device to be set up.");

    // Nothing of an earlier device may be saved or asked under the new address.
    Stop();
    // GetDeviceDateTimeAsync creates its clock only when there is none, so without this reset the
    // time of the earlier device would be used for the new one.
    _onvifD.reset();
    _deviceTime.reset();
    emit snapshotRead({});
    _form->bSetupCompleted = false;
    _form->sAddress = CameraForm::NormalizeAddress(_form->sAddress);
    const auto run = _form->BeginRun();
    emit _form->changed();

    // A null string means that the address can be used. The run has already begun here, so it must
    // be ended before returning, or the page would go on showing progress.
    if (const QString sError = NVTUtility::DeviceServiceAddressError(_form->sAddress); !sError.isNull()) {
        _form->EndRun(run);
        return Utility::ShowMessageAsync(IPSecurity::kBadAddress + sError);
    }

    // Neither callback comes once `run` has been cancelled, as it is when the page is left.
    const auto onResult = [this, run](std::shared_ptr<ONVIFDevice> d, const std::any&) {
        // Ended before the result is handled, because the handler may emit `configured`, on which
        // StreamTest begins a run of its own.
        _form->EndRun(run);
        Guarded("Exception from ONVIFDeviceInfoRetrievalCallback():", [&] { ONVIFDeviceInfoRetrievalCallback(d); });
    };
    Detach(IPSecurity::RetrieveIPSecurityDeviceInfoAsync(_form->sAddress, _form->sUserName, _form->sPassword, onResult,
                                                         run, std::bind_front(&CameraForm::SetStatus, _form), {},
                                                         _form->bSlowONVIFRequests));
} catch (const std::exception& ex) {
    Utility::ShowMessageAsync("Error in retrieving ONVIF data:" + MessageOf(ex));
    Utility::LogOrReport("Exception in btRetrieveDeviceInfo_Click():", ex);
}

Task<> ONVIFSetup::RefreshAsync(NVTInfo camera) {
    const auto self = shared_from_this();
    // A copy, so that clearing the error and choosing profiles leave the device in the stored
    // record alone.
    auto d = std::make_shared<ONVIFDevice>(*camera.onvifDevice);
    d->sError.clear();  // it may still tell of a stream address that could not be had
    bool bRefused = false;
    QString sUnanswered;
    // A door controller has no media profiles to read anew, so it goes straight to the callback as
    // it was stored.
    if (!d->bSupportAccessControl()) {
        const auto run = _form->BeginRun("Retrieving System time...");
        // Separate from `run`, because the requests must also stop when the time limit passes
        // while the run is still valid. Leaving the page cancels `run`, which cancels this one
        // too.
        const CancelToken asking;
        const auto leaving = run.OnCancel([asking] { asking.Cancel(); });
        const auto showing = [form = _form, asking](const QString& sStatus) {
            if (!asking.IsCancelled()) form->SetStatus(sStatus);
        };
        // What is asked works on a copy of its own, which a device that answers too late cannot change any more.
        const auto asked = co_await WithinAsync(
            AskProfilesAsync(std::make_shared<ONVIFDevice>(*d), camera, _form->sAddress, showing, asking),
            Scaled(kAskingLimit), run);
        // Whether an answer came or the limit passed, this stops further requests and keeps a late
        // one from writing over the status.
        asking.Cancel();
        if (run.IsCancelled()) co_return;
        // Empty when the limit passed first; `d` then remains the stored copy, without anything
        // that was half read.
        if (asked) {
            d = asked->d;
            _deviceTime.emplace(_form->sAddress, asked->clock.dtDevice);
            bRefused = asked->bRefused;
            // A silent clock ended the asking before the profiles, so the reason lies with the
            // clock reading and not with the device.
            sUnanswered = asked->clock.bSilent ? asked->clock.sUnanswered : d->sUnanswered;
        } else {
            sUnanswered = NoAnswerWithinLimit();
        }

        _form->EndRun(run);
        if (bRefused) {
            // The camera is shown as it was stored, so that its password can be put right, tested and saved; asking
            // it anything more with the refused one would only count against the account.
            const QString sHeld = CredentialRefusals::Of(camera);
            Utility::ShowMessageAsync(sHeld.isNull() ? IPSecurity::CredentialsRefusedText() : sHeld);
        } else if (!sUnanswered.isEmpty()) {
            // Shown as it was stored too, so that its address can be put right; the stream and the snapshot would
            // meet what the profiles met.
            Utility::ShowMessageAsync("Unable to retrieve profiles. Please make sure the device is still accessible." +
                                      NL + sUnanswered);
        } else if (d->aPofile.empty() && d->aMediaProfiles.empty()) {
            co_return Utility::ShowMessageAsync(
                "Unable to retrieve profiles. Please make sure the device is still accessible.");
        }
    }
    // After a refusal or without an answer the stored profiles are still listed, but the stream
    // test and the snapshot are left out.
    ONVIFDeviceInfoRetrievalCallback(d, !bRefused && sUnanswered.isEmpty());
}

QString ONVIFSetup::NoAnswerWithinLimit() {
    return XRUtils::GetString("the_device_gave_no_answer_within_").arg(kAskingLimit.count());
}

// Common end of a set-up and a refresh. A device with an error only gives a message and changes
// nothing here.
void ONVIFSetup::ONVIFDeviceInfoRetrievalCallback(std::shared_ptr<ONVIFDevice> d, bool bAskDevice) {
    if (!d->sError.isEmpty()) return Utility::ShowMessageAsync(ContactFailureText(*d));

    _deviceInfo = DeviceProperties(*d);
    _bSupportMedia2 = d->bSupportMedia2();
    // The Offer methods append to these two lists, which must stay parallel: `_iProfile` is an
    // index into both.
    _profileTexts.clear();
    _profileTokens.clear();
    _iProfile = -1;
    bIsONVIFNVT = !d->bSupportAccessControl();
    if (bIsONVIFNVT) {
        ConfigureNVT(d);
    } else {
        _onvifD = std::move(d);
    }

    _form->bSetupCompleted = _onvifD != nullptr;
    emit _form->changed();
    emit listsChanged();
    emit changed();
    // Only a camera whose device may be asked gets further. The chosen index is already set, so
    // the test that `configured` starts finds its profile; the last call then begins the snapshot
    // search.
    if (!bIsONVIFNVT || !bAskDevice) return;
    emit configured();
    listPickerMediaProfile_SelectionChanged(_iProfile);
}

// Keeps the device only when a profile to watch was found. Otherwise `_onvifD` stays as it was,
// which after a new set-up is null, so the set-up does not count as completed.
void ONVIFSetup::ConfigureNVT(const std::shared_ptr<ONVIFDevice>& d) {
    if (const auto sToken = _bSupportMedia2 ? OfferMedia2Profiles(*d) : OfferMediaProfiles(d); !sToken.isNull()) {
        // Taken out as it is read, so the preference counts for one set-up only. When the device
        // does not offer it, the device's suggested token is selected instead.
        const auto sPreferred = std::exchange(_sPreferredProfile, {});
        _iProfile = static_cast<int>(_profileTokens.indexOf(_profileTokens.contains(sPreferred) ? sPreferred : sToken));
        _onvifD = d;
    }

    const QUrl media(NVTUtility::GetCorrectedONVIFHTTPUrl(d->sAddress, d->sMediaServiceXAddr()));
    if (media.host().isEmpty()) {
        PCLUtility::AddLog("The ONVIF port is unknown. sMediaServiceXAddr:" + d->sMediaServiceXAddr());
    } else {
        sONVIFPort = QString::number(PortOf(media));
    }
    SuggestTalkAddress(d->sMake);
}

// Lists only profiles whose video encoder has a resolution. A single-view profile already stored
// in the device is kept; otherwise one is chosen with the pixel count of the window.
QString ONVIFSetup::OfferMedia2Profiles(ONVIFDevice& d) {
    for (const auto& profile : d.aMediaProfiles) {
        const auto& set = profile.Configurations;
        if (!set || !set->VideoEncoder || !set->VideoEncoder->Resolution) continue;
        _profileTexts << Media2ProfileViewModel{profile}.ToString();
        _profileTokens << profile.token;
    }
    if (!d.mediaProfileSingleView) d.mediaProfileSingleView = d.GetMediaProfile(WindowPixelCount());
    if (d.mediaProfileSingleView) return d.mediaProfileSingleView->token;

    Utility::ShowMessageAsync("Sorry, the device does not have any profiles suitable for monitoring");
    return {};
}

QString ONVIFSetup::OfferMediaProfiles(const std::shared_ptr<ONVIFDevice>& d) {
    if (d->aPofile.empty()) {
        PCLUtility::AddLog("d?.aPofile is null");
        return {};
    }
    for (const auto& profile : d->aPofile) {
        if (!profile.VideoEncoderConfiguration) continue;
        _profileTexts << MediaProfileViewModel{profile}.ToString();
        _profileTokens << profile.token;
    }
    if (!d->profileSingleView) {
        Utility::ShowMessageAsync("Sorry, the device does not have any profiles suitable for mobile monitoring");
        return {};
    }

    // The JPEG profile is sought with a quarter of the window's pixels: for 1080 by 1920 that is
    // 2,073,600 / 4 = 518,400.
    if (!d->profileJPEG) d->profileJPEG = IPCameraUtility::GetOptimalJPEGProfile(d, WindowPixelCount() / 4);
    if (const auto& encoder = d->profileSingleView->VideoEncoderConfiguration) {
        if (encoder->Encoding == onvif::VideoEncoding::H264) d->SetProfileH264(d->profileSingleView);
        if (encoder->Encoding == onvif::VideoEncoding::JPEG) d->profileJPEG = d->profileSingleView;
        // For MPEG4 the encoding noted in the device is left as it was.
        if (encoder->Encoding != onvif::VideoEncoding::MPEG4) d->eVE = encoder->Encoding;
    }
    return d->profileSingleView->token;
}

void ONVIFSetup::SuggestTalkAddress(const QString& sMake) {
    static const QHash<QString, QString> paths{{"axis", "/axis-cgi/audio/transmit.cgi"},
                                               {"panasonic", "/cgi-bin/audio"}};
    const auto sPath = paths.value(sMake.toLower());
    // An address that ends with the path of this make counts as an earlier suggestion and is
    // written anew with the current host; any other entry is the user's and is kept. For a make
    // outside the table the path is empty and nothing is changed.
    const bool bUsersOwn = !_form->sUriAudioOutput.isEmpty() && !_form->sUriAudioOutput.endsWith(sPath);
    if (!sPath.isEmpty() && !bUsersOwn) _form->sUriAudioOutput = "http://" + _form->sAddress + sPath;
}

void ONVIFSetup::listPickerMediaProfile_SelectionChanged(int iProfile) {
    Set(_iProfile, iProfile);
    // The new token is in place before the old one is cancelled, so the search for the former
    // profile stops and the next one starts with a token that is still live.
    std::exchange(_choice, {}).Cancel();
    if (!_onvifD || ProfileToken().isNull()) return;
    SetMediaProfiles();
    Detach(ReadSnapshotAsync(_choice));
}

Task<> ONVIFSetup::ReadSnapshotAsync(CancelToken choice) try {
    const auto self = shared_from_this();
    // Held here because a new set-up may reset `_onvifD` while this waits.
    const auto d = _onvifD;
    // The chosen profile is asked first; the others follow only until one of them gives an
    // address. Removing duplicates keeps the first occurrence, so the order stands.
    QStringList tokens{ProfileToken()};
    for (const auto& profile : d->aMediaProfiles) tokens << profile.token;
    tokens.removeDuplicates();

    QString sUri;
    for (const auto& sToken : tokens) {
        sUri = co_await IPSecurity::GetSnapshotURLAsync(d, sToken, _form->sUserName, _form->sPassword, choice);
        if (choice.IsCancelled()) co_return;
        if (!sUri.isEmpty()) break;
    }
    if (!sUri.isEmpty()) sUri = d->getCorrectedHTTPAddr(sUri, "listPickerMediaProfile_SelectionChanged");
    d->SetSnapshotUri(sUri);
    sSnapshotPort = "N/A";
    if (sUri.isEmpty()) co_return;

    const auto uri = ParseSnapshotAddress(sUri);
    sSnapshotPort = QString::number(PortOf(uri));
    sONVIFSnapshotURL = sUri;
    auto web = uri.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Drops a port that the scheme implies: http with an explicit port 80 is shown without it,
    // while 8080 stays.
    if (PortOf(QUrl(uri.scheme() + ':')) == uri.port()) web.setPort(-1);
    sWebURL = web.toString();
    emit changed();

    const auto abSnapshot = co_await Snapshot::GetSnapshotTupleAsync(uri, _form->sUserName, _form->sPassword);
    if (!choice.IsCancelled() && !abSnapshot.isEmpty()) emit snapshotRead(abSnapshot);
} catch (const std::exception& ex) {
    Utility::ShowMessageAsync("Exception in getting a snapshot: " + PCLUtility::MaskSecrets(MessageOf(ex)));
}

// Needs `_onvifD` to be set, which both callers check first. The token may be null, as the stream
// test looks at it only afterwards.
void ONVIFSetup::SetMediaProfiles() const {
    _onvifD->ChooseViewingProfile(ProfileToken(), _bSupportMedia2);
}

Task<QDateTime> ONVIFSetup::GetDeviceDateTimeAsync() {
    // After a refresh this already holds the clock read there.
    if (!_deviceTime) _deviceTime.emplace(_form->sAddress);
    return _deviceTime->GetONVIFDeviceTime();
}
