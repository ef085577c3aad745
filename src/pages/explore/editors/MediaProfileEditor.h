/*
 * Holds one list for each kind of configuration and gives QML access to them, while private
 * coroutines keep them in step with the device. LoadAsync fills them through RetrieveAsync,
 * UpdateProfileAsync selects in them, and ChangeAsync carries out a pick. The lists are members
 * that live as long as the page, so just their contents change.
 */
#pragma once

#include "cameras/ViewModels.h"
#include "pages/explore/editors/ConfigurationList.h"
#include "pages/explore/editors/EditorPage.h"

// A declaration is enough for the signature of ChangeAsync; code that calls or defines it needs
// the full type from ProfileChanges.h.
struct ProfileChange;

/// `PageId::MediaProfileEditor`: shows which configurations make up a media profile, and swaps them on the device.
class MediaProfileEditor : public EditorPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sProfileName MEMBER _sProfileName NOTIFY changed)
    Q_PROPERTY(ConfigurationList* listVideoSourceConfigurations READ listVideoSourceConfigurations CONSTANT)
    Q_PROPERTY(ConfigurationList* listVideoEncoderConfigurations READ listVideoEncoderConfigurations CONSTANT)
    Q_PROPERTY(ConfigurationList* listAudioSourceConfigurations READ listAudioSourceConfigurations CONSTANT)
    Q_PROPERTY(ConfigurationList* listAudioEncoderConfigurations READ listAudioEncoderConfigurations CONSTANT)
    Q_PROPERTY(ConfigurationList* listAudioDecoderConfigurations READ listAudioDecoderConfigurations CONSTANT)
    Q_PROPERTY(ConfigurationList* listMetadataConfigurations READ listMetadataConfigurations CONSTANT)

public:
    MediaProfileEditor();

    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void abbVideoEncoderConfigurationEdit_Click();

    // Like the getters below, returns the address of a member. It stays the same for the page's
    // life, so the property can be CONSTANT while the list signals its own changes.
    ConfigurationList* listVideoSourceConfigurations() { return &_videoSource; }
    ConfigurationList* listVideoEncoderConfigurations() { return &_videoEncoder; }
    ConfigurationList* listAudioSourceConfigurations() { return &_audioSource; }
    ConfigurationList* listAudioEncoderConfigurations() { return &_audioEncoder; }
    ConfigurationList* listAudioDecoderConfigurations() { return &_audioDecoder; }
    ConfigurationList* listMetadataConfigurations() { return &_metadata; }

private:
    Task<> LoadAsync();
    /// Fills `list` with the texts that `ViewModel` gives, and `sNone` after them where the kind is optional.
    template <typename ViewModel, typename Response>
    Task<> RetrieveAsync(ConfigurationList* list, QString sStatus,
                         Task<onvif::Nullable<Response>> (onvif::MediaClient::*request)() const, QString sNone = {});
    /// Reads the profile again and selects what it holds.
    Task<> UpdateProfileAsync();
    // An empty sToken asks for removal where the change has a remove function; otherwise the
    // request is to add.
    Task<> ChangeAsync(ProfileChange change, QString sToken);
    void ShowFailure(const QString& sText);

    QString _sProfileName;
    std::vector<VideoSourceViewModel> _listVideoSources;
    ConfigurationList _videoSource;
    ConfigurationList _videoEncoder;
    ConfigurationList _audioSource;
    ConfigurationList _audioEncoder;
    ConfigurationList _audioDecoder;
    ConfigurationList _metadata;
};
