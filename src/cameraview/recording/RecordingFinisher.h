#pragma once

#include <memory>

#include <QSize>

#include "cameras/snapshots/SnapshotAddress.h"
#include "cameraview/recording/RecordingFiles.h"
#include "core/Files.h"
#include "streaming/recording/RecordedAudio.h"

class UserControlMediaFileToastNotification;
struct MediaComposition;

/// What is known of a recording at its stop. Its decoder may be gone, or recording again, before it is finished.
struct StoppedRecording {
    std::shared_ptr<const RecordingFiles> files;
    IPCameraUtility::PictureOrigin camera;  ///< As it was when the recording began.
    QSize size;
    QString sAudioEncodingCommonName;  ///< Empty without sound.
    bool bHasAudioForRecording = false;
    RecordedAudio audio;
};

/// Turns a fragmented file into the files that the user keeps, announces the result and leaves the tile's thumbnail.
/// A file is deleted only when another holds all that it did.
class RecordingFinisher {
public:
    RecordingFinisher(StoppedRecording recording, std::shared_ptr<UserControlMediaFileToastNotification> toast);

    /// Tells its failures itself. Quitting waits for it. The caller keeps this object alive.
    Task<> ProcessRecordingFilesAsync();

private:
    Task<> ProcessFragmentedMP4();
    Task<bool> RebuildAsync();
    bool NeedsMerging();
    Task<> MergeAudioAsync();
    Task<std::optional<MediaComposition>> ComposeAsync();
    Task<bool> RenderAsync(MediaComposition composition);
    Task<> KeepOrRemoveIntermediatesAsync();
    void Announce() const;

    Task<bool> CreateAsync(QString sPath, Utility::Keep keep = Utility::Keep::Yes) const;
    void Log(const QString& sLine);
    /// A line whose value is the user's own business, and is left out of reports.
    void Log(const QString& sLabel, const QString& sValue);
    QString MaskedLog() const;

    StoppedRecording _recording;
    const RecordingFiles& _files;
    const std::shared_ptr<UserControlMediaFileToastNotification> _toast;
    QString _sfFinal;  ///< The best file so far.
    QString _sbLog;
};
