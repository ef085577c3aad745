#pragma once

#include <optional>

#include "cameras/snapshots/SnapshotAddress.h"
#include "cameraview/ViewPart.h"
#include "cameraview/recording/RecordingMark.h"
#include "core/Log.h"
#include "streaming/RecordingState.h"

class RecordingFiles;
struct StoppedRecording;
struct StorageFolder;

/// Starts and stops the recording of a view's RTSP stream.
///
/// What the user sees as one recording may be many files: a file ends at a limit of the watchdog, with its decoder and
/// with the app, and the next begins as soon as the stream has a picture again.
class RecordingControl : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool IsRecordingIdle READ IsRecordingIdle NOTIFY changed)
    Q_PROPERTY(bool bIsRecording READ bIsRecording NOTIFY changed)
    Q_PROPERTY(bool bRecordingProcessing READ bRecordingProcessing NOTIFY changed)
    Q_PROPERTY(bool bShowRecordingStatus READ bShowRecordingStatus NOTIFY changed)
    Q_PROPERTY(QString sRecordingStatus MEMBER _sRecordingStatus NOTIFY changed)
    Q_PROPERTY(bool bRecordingResumes READ bRecordingResumes NOTIFY changed)

public:
    explicit RecordingControl(std::shared_ptr<ViewState> state);

    RecordingState eRecordingState() const { return _eRecordingState; }
    bool IsRecordingIdle() const { return _eRecordingState == RecordingState::Idle; }
    /// From the start until the stop has ended.
    bool bIsRecording() const { return !IsRecordingIdle(); }
    bool bRecordingProcessing() const { return _eRecordingState == RecordingState::Processing; }
    /// From the beginning of a start until the last file is finished.
    bool bShowRecordingStatus() const { return _bStarting || bIsRecording() || _iFinishing > 0; }
    /// Between two files of one recording, and after a launch that found a recording interrupted: the next file
    /// begins by itself once the stream has a picture. To the user the recording goes on, and a stop ends it.
    bool bRecordingResumes() const { return _resume != Resume::No; }

    void StartRecording();
    /// Ends when the view can record again; the files are finished in the background. Never throws.
    Task<> StopRecordingAsync() { return StopAsync(Stop::Asked); }

    Q_INVOKABLE void abbRecord_Click();
    Q_INVOKABLE void abbStopRecording_Click() { Detach(StopRecordingAsync()); }

    void OnReset() override;
    void OnCameraChanged() override;
    void OnStreamStarted() override;
    Task<> BeforeDecoderDisposedAsync(DecoderEnd reason) override;

private:
    enum class Start { Asked, Resuming };
    enum class Stop {
        Asked,
        NextFile,  ///< Only the file ends.
        Left,      ///< The view is done with the camera.
    };
    /// Why a recording is to begin by itself.
    enum class Resume { No, NextFile, Interrupted };

    Task<> StartAsync(Start start);
    Task<> BeginFileAsync(std::shared_ptr<RTSPDecoder> decoder, Start start);
    Task<std::shared_ptr<const RecordingFiles>> CreateFileAsync(StorageFolder folder, QString sStem);
    Task<> WatchAsync(StorageFolder folder, CancelToken stopped);
    Task<> ResumeAsync(CancelToken streamEnded);

    Task<> StopAsync(Stop stop);
    Task<> EndFileAsync();
    /// The recording holds no picture: its file goes, and the toast says why.
    Task<> DiscardEmptyAsync();
    Task<> FinishAsync(StoppedRecording recording);
    void GiveUp();

    AsyncLock _alRecording;  ///< Held for the whole of a start and of a stop.
    RecordingState _eRecordingState = RecordingState::Idle;
    QString _sRecordingStatus;
    SimpleLogger slRecording{"Recording log"};
    bool _bStarting = false;
    int _iFinishing = 0;

    // Of the file being written.
    std::shared_ptr<const RecordingFiles> _files;
    std::shared_ptr<RTSPDecoder> _decoder;
    IPCameraUtility::PictureOrigin _camera;
    CancelToken _stopped;

    Resume _resume = Resume::No;
    std::optional<RecordingMark> _mark;
    bool _bDecoderGoing = false;  ///< The view still has it, but nothing may be started on it.
};
