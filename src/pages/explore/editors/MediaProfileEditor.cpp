/*
 * Lets the user choose which configurations a media profile on the camera consists of. On
 * navigation the choices of each kind are read one after another into their lists, then the
 * profile is read again and its current parts are selected. A pick runs ChangeAsync, which adds or
 * removes the configuration on the device and then starts the same re-reading, so the selection
 * follows the profile and not the click. The lists must be filled before selecting, since Select
 * looks among their entries.
 */
#include "pages/explore/editors/MediaProfileEditor.h"

#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "pages/explore/editors/ProfileChanges.h"

namespace {

using onvif::MediaClient;

/// Lets the drop-down close and the status be read before the device is asked.
constexpr auto kChangeDelay = 300ms;

// An absent configuration gives an empty token, which is also the token of an entry such as "No
// audio", so Select finds that entry; in a list without one nothing is selected.
template <typename Configuration>
QString TokenOf(const onvif::Nullable<Configuration>& configuration) {
    return configuration ? configuration->token : QString();
}

}  // namespace

MediaProfileEditor::MediaProfileEditor() {
    // The change is copied into the connection, which Qt drops when the page is destroyed. As
    // picked comes only from the user, the Select calls in UpdateProfileAsync do not start another
    // change.
    const auto applyOnPick = [this](const ConfigurationList& list, const ProfileChange& change) {
        connect(&list, &ConfigurationList::picked, this,
                [this, change](const QString& sToken) { Detach(ChangeAsync(change, sToken)); });
    };
    // The audio decoders are only listed.
    applyOnPick(_videoSource, ProfileChanges::kVideoSource);
    applyOnPick(_videoEncoder, ProfileChanges::kVideoEncoder);
    applyOnPick(_audioSource, ProfileChanges::kAudioSource);
    applyOnPick(_audioEncoder, ProfileChanges::kAudioEncoder);
    applyOnPick(_metadata, ProfileChanges::kMetadata);
}

Task<> MediaProfileEditor::OnNavigatedTo(NavigationEvent event) {
    TakeParameter(event);
    try {
        Set(_sProfileName, _profile->Name);
        co_await LoadAsync();
        // Started once the lists are filled, and not awaited, so the status is hidden without
        // waiting for the selections.
        Detach(UpdateProfileAsync());
    } catch (const std::exception& ex) {
        ShowCommandFailure("Exception from OnNavigatedTo():", ex);
    }
    SetStatusVisible(false);
}

template <typename ViewModel, typename Response>
Task<> MediaProfileEditor::RetrieveAsync(ConfigurationList* list, QString sStatus,
                                         Task<onvif::Nullable<Response>> (MediaClient::*request)() const,
                                         QString sNone) {
    Left().ThrowIfCancelled();
    SetStatus(sStatus);
    const auto mc = co_await ConnectAsync();
    const auto response = co_await (mc.*request)();
    // Without an answer the list keeps what it had, and loading goes on with the next kind.
    if (!response) co_return;

    QStringList tokens;
    QStringList texts;
    for (const auto& configuration : response->Configurations) {
        tokens << configuration.token;
        texts << ViewModel{configuration}.ToString();
    }
    // Two audio sources a and b become the tokens a, b and an empty one, with "No audio" as the
    // third text. A device that offers none of the kind gets no such entry, and the video kinds
    // pass no sNone, so their lists have no entry for removal.
    if (!tokens.isEmpty() && !sNone.isEmpty()) {
        tokens << QString();
        texts << sNone;
    }
    list->Fill(tokens, texts);
}

Task<> MediaProfileEditor::LoadAsync() {
    SetStatus("Retrieving device date and time...");
    const auto mc = co_await ConnectAsync();

    Left().ThrowIfCancelled();
    SetStatusVisible(true);
    SetStatus("Retrieving Video Sources...");
    if (const auto response = co_await mc.GetVideoSourcesAsync()) {
        for (const auto& source : response->VideoSources) _listVideoSources.push_back({source});
    }

    co_await RetrieveAsync<VideoSourceConfigurationViewModel>(
        &_videoSource, "Retrieving Video Source Configurations...", &MediaClient::GetVideoSourceConfigurationsAsync);
    co_await RetrieveAsync<VideoEncoderConfigurationViewModel>(
        &_videoEncoder, "Retrieving Video Encoder Configurations...", &MediaClient::GetVideoEncoderConfigurationsAsync);
    co_await RetrieveAsync<AudioSourceConfigurationViewModel>(
        &_audioSource, "Retrieving Audio Source Configurations...", &MediaClient::GetAudioSourceConfigurationsAsync,
        "No audio");
    co_await RetrieveAsync<AudioEncoderConfigurationViewModel>(
        &_audioEncoder, "Retrieving Audio Encoder Configurations...", &MediaClient::GetAudioEncoderConfigurationsAsync,
        "No audio");
    co_await RetrieveAsync<AudioDecoderConfigurationViewModel>(
        &_audioDecoder, "Retrieving Audio Decoder Configurations...", &MediaClient::GetAudioDecoderConfigurationsAsync,
        "No audio decoder");
    co_await RetrieveAsync<MetadataConfigurationViewModel>(&_metadata, "Retrieving metadata configurations...",
                                                           &MediaClient::GetMetadataConfigurationsAsync, "No metadata");
}

Task<> MediaProfileEditor::UpdateProfileAsync() {
    const auto self = shared_from_this();
    try {
        const auto mc = co_await ConnectAsync();
        if (auto profile = co_await mc.GetProfileAsync(_profile->token)) {
            _profile = std::move(profile);
        } else {
            PCLUtility::AddLog("Probably the NVT does not support GetProfileAsync()");
        }
        _videoSource.Select(TokenOf(_profile->VideoSourceConfiguration));
        _videoEncoder.Select(TokenOf(_profile->VideoEncoderConfiguration));
        _audioSource.Select(TokenOf(_profile->AudioSourceConfiguration));
        _audioEncoder.Select(TokenOf(_profile->AudioEncoderConfiguration));
        _metadata.Select(TokenOf(_profile->MetadataConfiguration));
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("An error occurred in showing the configurations: " + MessageOf(ex));
    }
}

// Runs detached, so it takes its arguments by value and holds the page: the signal's token may be
// gone after the first wait.
Task<> MediaProfileEditor::ChangeAsync(ProfileChange change, QString sToken) {
    const auto self = shared_from_this();
    SetStatusVisible(true);
    SetStatus(change.sChanging);
    try {
        co_await Delay(kChangeDelay);
        const auto mc = co_await ConnectAsync();
        // An empty token means removal just for kinds that have a remove function. Picking "No
        // audio" as the audio source calls remove with the profile token alone; picking token a
        // calls add with both tokens. For the video kinds remove is null, so bRemove is false and
        // the null pointer is not called.
        const bool bRemove = change.remove && sToken.isEmpty();
        if (bRemove) SetStatus(change.sRemoving);
        auto request = bRemove ? (mc.*change.remove)(_profile->token) : (mc.*change.add)(_profile->token, sToken);
        const auto& outcome = bRemove ? change.removed : change.added;
        if (co_await request) {
            SetStatus(outcome.sSucceeded);
        } else {
            ShowFailure(outcome.sFailed + ReasonOf(mc));
        }
        // Also done after a refusal, so that the list goes back from the user's pick to what the
        // profile holds.
        Detach(UpdateProfileAsync());
    } catch (const std::exception& ex) {
        ShowFailure(change.added.sFailed + MessageOf(ex));
        Utility::LogMessageJsonExAsynch(change.sReport, ex);
    }
    SetStatusVisible(false);
}

void MediaProfileEditor::ShowFailure(const QString& sText) {
    SetStatus(sText);
    Utility::ShowMessageAsync(sText);
}

void MediaProfileEditor::abbVideoEncoderConfigurationEdit_Click() {
    Navigate(PageId::EditVideoEncoderConfiguration, MediaProfileEditorParameters{_ni, _profile});
}
