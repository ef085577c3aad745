/*
 * Loads one video encoder configuration from a camera, offers its quality, frame rate and
 * resolution for editing, and writes it back. Loading fills _vec first and then, from the device's
 * options, the ranges and _resolutions that fit the encoding in _vec. Saving copies the edited
 * values into the same _vec, so fields that the page does not show go back as they came. Both ways
 * raise errors as exceptions, which OnNavigatedTo and SaveAsync turn into messages.
 */
#include "pages/explore/editors/EditVideoEncoderConfiguration.h"

#include "cameras/NVTInfo.h"
#include "core/Dialogs.h"
#include "core/Reports.h"

namespace {

constexpr auto kSaveFailed = "An error occurred in saving the video encoder configuration: ";
constexpr auto kRetrievingTime = "Retrieving system UTC time...";
/// The media service has no word for H.265, so such a configuration reads as another encoding. Sending it back would
/// switch the camera to that encoding.
constexpr auto kH265Unhandled = "Unhandled encoding method:H265";

QString TextOf(const onvif::VideoResolution& resolution) {
    return QString("%1x%2").arg(resolution.Width).arg(resolution.Height);
}

}  // namespace

Task<> EditVideoEncoderConfiguration::OnNavigatedTo(NavigationEvent event) {
    SetStatusVisible(true);
    TakeParameter(event);
    try {
        co_await LoadAsync();
    } catch (const std::exception& ex) {
        // Cancellation means that the page has been left, so nothing is reported, and co_return
        // skips hiding the status.
        if (KindOf(ex) == ErrorKind::Cancelled) co_return;
        Utility::ShowMessageAsync("Editing video encoder configuration initialization failed with error:" +
                                  MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception in OnNavigatedTo():", ex);
    }
    SetStatusVisible(false);
}

Task<> EditVideoEncoderConfiguration::LoadAsync() {
    if (!_profile || !_profile->VideoEncoderConfiguration) {
        Utility::ShowMessageAsync("Unable to get the media profile. Please report this error.");
        co_return;
    }
    SetStatus(kRetrievingTime);
    const auto mc = co_await ConnectAsync();
    // Checked after each wait while loading, so that a page that has been left stops asking the
    // device.
    Left().ThrowIfCancelled();

    const QString sToken = _profile->VideoEncoderConfiguration->token;
    if (sToken.isNull()) {
        Utility::ShowMessageAsync("The media profile token is null. Please report this error.");
        Utility::LogMessageJsonAsync("sVideonEncoderConfigurationToken is null");
        co_return;
    }

    SetStatus("Retrieving the video encoder configuration...");
    _vec = co_await mc.GetVideoEncoderConfigurationAsync(sToken);
    Left().ThrowIfCancelled();
    if (!_vec) throw Error(ErrorKind::InvalidData, "The device sent no configuration. " + ReasonOf(mc));
    Set(_dQuality, static_cast<double>(_vec->Quality));
    // SendAsync writes through RateControl, so loading stops here without one, before Offer can
    // select a resolution that would let a save get that far.
    if (!_vec->RateControl) throw Error(ErrorKind::InvalidData, "The configuration has no rate control.");
    Set(_iFrameRate, _vec->RateControl->FrameRateLimit);

    SetStatus("Retrieving the video encoder configuration options...");
    const auto options = co_await mc.GetVideoEncoderConfigurationOptionsAsync(sToken, _profile->token);
    Left().ThrowIfCancelled();
    if (!options && (!mc.sONVIFCallError().isEmpty() || mc.HasTimedOut())) {
        // The configuration can still be looked at; only its ranges are unknown.
        const Error failure(mc.HasTimedOut() ? ErrorKind::TimedOut : ErrorKind::Other, ReasonOf(mc));
        Utility::ShowMessageAsync("Retrieving video encoder configuration options failed with error:" +
                                  MessageOf(failure));
        Utility::LogMessageJsonExAsynch("Exception by GetVideoEncoderConfigurationOptionsAsync():", failure);
    }
    if (options) {
        Offer(*options);
    } else {
        // Options may be missing without any error or timeout; then this is the one message the
        // user gets.
        Utility::ShowMessageAsync("Failed to retrieve the video encoder options.");
    }
}

// A template because the options of each encoding are a separate member, and just FrameRateRange
// and ResolutionsAvailable are needed from them. _resolutions is replaced before the lookup, since
// listResolutions() builds its texts from it. With 1280x720 and 640x480 on offer, a current
// 640x480 gives index 1; a current 1920x1080 gives -1, and SendAsync refuses to save until one is
// picked.
template <typename Options>
void EditVideoEncoderConfiguration::OfferEncoding(const Options& options) {
    Set(_iMinFrameRate, options.FrameRateRange->Min);
    Set(_iMaxFrameRate, options.FrameRateRange->Max);
    _resolutions = options.ResolutionsAvailable;
    // Announced before the index changes, so that bindings can read the new list when the
    // selection arrives.
    emit resolutionsChanged();
    if (_vec->Resolution)
        Set(_iResolutionSelected, static_cast<int>(listResolutions().indexOf(TextOf(*_vec->Resolution))));
}

void EditVideoEncoderConfiguration::Offer(const onvif::VideoEncoderConfigurationOptions& options) {
    if (!options.QualityRange) throw Error(ErrorKind::InvalidData, "The options have no quality range.");
    Set(_dMaxQuality, static_cast<double>(options.QualityRange->Max));
    Set(_dMinQuality, static_cast<double>(options.QualityRange->Min));

    // Tested before the switch, because Encoding holds another value for H.265 and would pick that
    // encoding's ranges.
    if (_vec->bDeviceSaidH265) {
        Utility::ShowMessageAsync(kH265Unhandled);
        Utility::LogMessageJsonAsync("Unhandled profile.VideoEncoderConfiguration.Encoding:H265");
        return;
    }
    switch (_vec->Encoding) {
        case onvif::VideoEncoding::H264:
            if (!options.H264) return Utility::ShowMessageAsync("Unable to retrieve H.264 options.");
            return OfferEncoding(*options.H264);
        case onvif::VideoEncoding::JPEG:
            if (!options.JPEG) return Utility::ShowMessageAsync("Unable to retrieve JPEG options.");
            return OfferEncoding(*options.JPEG);
        case onvif::VideoEncoding::MPEG4:
            if (!options.MPEG4) throw Error(ErrorKind::InvalidData, "The options have no MPEG-4 part.");
            return OfferEncoding(*options.MPEG4);
    }
}

QStringList EditVideoEncoderConfiguration::listResolutions() const {
    QStringList texts;
    for (const auto& resolution : _resolutions) texts << TextOf(resolution);
    return texts;
}

void EditVideoEncoderConfiguration::abbSave_Click() {
    // Without a loaded configuration or a camera there is nothing to send, so the click is only
    // logged.
    if (!_vec || !_ni) {
        PCLUtility::AddLog(
            QString("_vec: %1 _ni: %2").arg(_vec ? _vec->token : QString(), _ni ? _ni->sName : QString()));
    } else if (_vec->bDeviceSaidH265) {
        Utility::ShowMessageAsync(kH265Unhandled);
    } else {
        Detach(SaveAsync());
    }
}

Task<> EditVideoEncoderConfiguration::SaveAsync() {
    // The click handler has detached this coroutine, so it holds the page itself until the save
    // has ended.
    const auto self = shared_from_this();
    SetStatusVisible(true);
    try {
        co_await SendAsync();
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync(kSaveFailed + MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception by SetVideoEncoderConfigurationAsync():", ex);
    }
    SetStatusVisible(false);
}

Task<> EditVideoEncoderConfiguration::SendAsync() {
    // Checked before _vec is changed, so a save without a selection leaves it as it was. An index
    // past the end makes at() throw below, which SaveAsync reports as well.
    if (_iResolutionSelected < 0) throw Error(ErrorKind::InvalidArgument, "No resolution is selected.");
    _vec->Quality = static_cast<float>(_dQuality);
    _vec->Resolution = _resolutions.at(static_cast<std::size_t>(_iResolutionSelected));
    _vec->RateControl->FrameRateLimit = _iFrameRate;

    SetStatus(kRetrievingTime);
    const auto mc = co_await ConnectAsync();
    SetStatus("Set new video encoder configuration...");
    if (co_await mc.SetVideoEncoderConfigurationAsync(_vec, true)) {
        GoBack();
    } else {
        Utility::ShowMessageAsync(kSaveFailed + ReasonOf(mc));
    }
}
