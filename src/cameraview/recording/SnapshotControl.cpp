/*
 * Turns a request for a still picture into a .jpg file, a clipboard entry and a toast. The
 * camera's kind decides whether the bytes come from the running decoder's last frame or from a
 * request to the camera. Each route that yields bytes hands them to one saving step as a detached
 * task, so the "taking" state ends with the fetch and not with the file. One log is passed through
 * the fetching steps and written once at the end.
 */
#include "cameraview/recording/SnapshotControl.h"

#include "cameras/NVTInfo.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameraview/recording/RecordingFiles.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "platform/Desktop.h"
#include "streaming/rtsp/RTSPDecoder.h"

Task<> SnapshotControl::TakeSnapshotAsync() {
    // Keeps this object alive across the waits, since the task is detached and no caller holds it.
    const auto self = shared_from_this();
    SimpleLogger sl("Starting taking a snapshot.");
    if (const auto camera = _state->ni()) {
        // A count, not a flag: two overlapping requests take it from 0 to 2, and bIsTakingSnapshot
        // stays true until the second ends. Exceptions are caught below so that the matching
        // decrement is reached.
        Set(_iTaking, _iTaking + 1);
        try {
            co_await TakeByKindAsync(camera, sl);
        } catch (const std::exception& ex) {
            Utility::LogExceptionExclusive(ex, "TakeSnapshot() error: ", {ErrorKind::InvalidArgument});
        }
        Set(_iTaking, _iTaking - 1);
    }
    PCLUtility::AddLog(sl.GetLog());
}

Task<> SnapshotControl::TakeByKindAsync(std::shared_ptr<NVTInfo> camera, SimpleLogger& sl) {
    switch (camera->mvtTye) {
        case NVTType::ONVIF: co_await TakeONVIFAsync(camera, sl); break;
        case NVTType::MJPEG:
        case NVTType::QUARNEL:
            // The bytes go in by value, so the saving task keeps its picture when the decoder is
            // replaced. Without a decoder there is nothing to save.
            if (_state->decoder) Detach(SaveSnapshotBitmapImage(camera->sName, _state->decoder->_abJPEG));
            break;
        case NVTType::RTSP:
            if (camera->sUriSnapshot.isEmpty()) {
                Utility::ShowMessageAsync("Snapshot URL for this device has not been specified.");
            } else if (const QByteArray abPicture = co_await Snapshot::GetSnapshotTupleAsync(
                           QUrl(camera->sUriSnapshot), camera->sUserName, camera->sPassword);
                       !abPicture.isEmpty()) {
                Detach(SaveSnapshotBitmapImage(camera->sName, abPicture));
            }
            break;
        default:
            Utility::LogMessageJsonAsync("Unhandled NVT Type in ApplicationBarMenuItem_Snapshot_Click():" +
                                         ToString(camera->mvtTye));
    }
}

Task<> SnapshotControl::TakeONVIFAsync(std::shared_ptr<NVTInfo> camera, SimpleLogger& sl) {
    // A JPEG stream already holds a complete picture, so the camera need not be asked. For other
    // encodings a snapshot is requested from the device.
    if (const auto rtsp = _state->rtspDecoder(); rtsp && rtsp->videoEncoding() == VideoEncoding::JPEG) {
        sl.AddLog("Save an bitmap from a JPEG RTSP stream.");
        co_return Detach(SaveSnapshotBitmapImage(camera->sName, rtsp->_abJPEG));
    }

    const QByteArray abPicture =
        co_await Snapshot::TakeONVIFSnapshotAsync(camera->onvifDevice, camera->sUserName, camera->sPassword, sl);
    if (abPicture.isEmpty()) {
        _state->ucMediaFileToastNotification->Show(XRUtils::GetString("snapshot"),
                                                   "Snapshot failed. The camera may not provide a snapshot URL.");
        sl.AddLog("No snapshot to save. ");
    } else {
        Detach(SaveSnapshotBitmapImage(camera->sName, abPicture));
        sl.AddLog("Saved a snapshot. ");
    }
}

Task<> SnapshotControl::SaveSnapshotBitmapImage(QString sCameraName, QByteArray abPicture) {
    // Copied before the first wait, because this detached task does not hold the object. Nothing
    // after that wait reads a member; keep it so.
    const auto toast = _state->ucMediaFileToastNotification;
    const PendingWork pending;
    PCLUtility::AddLog("Starting saving a snapshot.");
    const QString sFileName = MediaFileStem(sCameraName) + ".jpg";
    // A camera may answer with its login page.
    if (abPicture.isEmpty() || (co_await Utility::GetBitmapImageAsync(abPicture)).isNull())
        co_return Utility::ShowMessageAsync("Taking a snapshot failed.");

    QString sPath;
    try {
        const auto folder = co_await App::GetStorageFolderBySubFolderName({}, App::sPicturesFolderName);
        sPath = FileSystem::Child(folder ? folder->sPath : QString(), sFileName);
        // The lambda may capture by reference because the wait keeps this coroutine's locals in
        // place until the worker has finished.
        co_await RunOnWorker([&] { FileSystem::ReplaceFile(sPath, abPicture, FileSystem::Access::Shared); });
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("Taking snapshot failed with error:" + MessageOf(ex));
        co_return PCLUtility::AddLogEx(ex);
    }
    PCLUtility::AddLog("Saving a snapshot succeeded.");

    // The file is already written here, so a clipboard failure does not fail the snapshot; it only
    // drops the first sentence of the toast.
    const bool bCopied =
        Guarded("Exception from  Clipboard.SetContent(dp):", [&] { Desktop::Current()->SetClipboardFile(sPath); });
    toast->Show(XRUtils::GetString("snapshot"),
                (bCopied ? XRUtils::GetString("the_picture_has_been_copied_to_the_clipboard_") + NL : QString()) +
                    XRUtils::GetString("file_name_") + sFileName + NL + XRUtils::GetString("file_path_") + sPath + NL +
                    XRUtils::GetString("a_snapshot_of_an_onvif_device_streaming_h_26x_video_may_have_a_latency_"),
                sPath);
}
