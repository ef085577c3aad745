#include "cameraview/stream/TileThumbnail.h"

#include <QRandomGenerator>

#include "cameras/snapshots/Snapshot.h"
#include "controls/LifeCycle.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "core/Reviews.h"
#include "mp4/FragmentedFile.h"
#include "mp4/TranscodeMP4.h"
#include "playback/Thumbnail.h"
#include "streaming/rtsp/RTSPDecoder.h"

namespace {

constexpr int kWidth = 600;
constexpr float kAspectTolerance = 0.1f;
constexpr auto kRecordingLength = 4000ms;

/// Whether the picture was offered to the camera's tile.
Task<bool> SaveImageAsync(IPCameraUtility::PictureOrigin origin, QImage image) {
    const QString sID = origin.gID.toString(QUuid::WithoutBraces);
    if (!co_await IPCameraUtility::IsStillWhereAsync(origin)) {
        PCLUtility::AddLog("The camera takes its pictures elsewhere now; no thumbnail is kept for " + sID);
        co_return false;
    }
    image.convertTo(QImage::Format_RGB32);
    const QByteArray bgra(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    // Rows may be longer than their pixels.
    const QByteArray abJPEG =
        co_await Snapshot::BgraToJpegAsync(bgra, image.width(), image.height(), image.bytesPerLine());
    co_await Snapshot::SaveSnapShot(abJPEG, kWidth, sID);
    co_return true;
}

Task<> SaveLastPictureAsync(IPCameraUtility::PictureOrigin origin, PicturePtr picture) {
    if (!picture || picture->Size().isEmpty()) {
        PCLUtility::AddLog("No valid snapshot data for " + origin.gID.toString(QUuid::WithoutBraces));
        co_return;
    }
    co_await SaveImageAsync(origin, co_await RunOnWorker([picture] { return picture->ToImage(); }));
    Utility::IncreasePositiveExperience();
}

/// Whether `sPath` holds a finished recording afterwards.
Task<bool> RecordAsync(std::shared_ptr<RTSPDecoder> decoder, QString sPath, SimpleLogger& sl) {
    const auto stream = co_await Utility::RepeatTryAsync(
        [sPath] { return RunOnWorker([sPath] { return std::make_shared<MP4::FragmentedFile>(sPath); }); },
        {.sStatementName = "sfVideoFile.OpenStreamForWriteAsync",
         .atExcludedExceptions = {ErrorKind::NotFound, ErrorKind::Denied, ErrorKind::DiskFull},
         .sCaller = "UserControlDeviceView_Unloaded"});
    if (!stream) {
        PCLUtility::AddLog("Failed to open the recording file: " + sPath);
        co_return false;
    }
    if (!co_await Utility::StartFragmentedMP4(stream, decoder->RecordingFormat()) || !decoder->StartRecording(stream)) {
        PCLUtility::AddLog("Failed to start recording to the temp video file for thumbnail: " + sPath);
        co_return false;
    }
    sl.AddLog("Started recording to the temp video file for thumbnail: " + sPath);
    const bool bWaited = co_await Delay(Scaled(kRecordingLength), LifeCycle::Quitting());
    const bool bFinished = co_await decoder->StartFinishingRecordingAsync();
    decoder->FinishRecording();
    co_return bWaited&& bFinished;
}

Task<> SaveFromRecordingAsync(IPCameraUtility::PictureOrigin origin, std::shared_ptr<RTSPDecoder> decoder,
                              QString sFragmented, QString sRegular, SimpleLogger& sl) {
    const auto sfFragmented = co_await Utility::CreateFileEx(Folders::Cache(), sFragmented);
    if (!sfFragmented) {
        Utility::LogMessageJsonAsync("Unable to create the temp video file a thumbnail. ");
        co_return;
    }
    sl.AddLog("Created the temp video file for thumbnail: " + *sfFragmented);
    if (!co_await RecordAsync(decoder, *sfFragmented, sl)) co_return;

    const auto sfRegular = co_await Utility::CreateFileEx(Folders::Cache(), sRegular);
    if (!sfRegular) {
        PCLUtility::AddLog("Failed to create the final regular MP4 file for extracting a thumbnail.");
    } else if (!co_await MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(*sfFragmented, *sfRegular)) {
        PCLUtility::AddLog(
            "Failed to transcode the fragmented MP4 file to a regular MP4 file for extracting a thumbnail.");
    } else if (!LifeCycle::IsQuitting()) {
        co_await TileThumbnail::SaveThumbnailAsync(origin, *sfRegular, decoder->iWidth, decoder->iHeight);
        Utility::IncreasePositiveExperience();
    }
}

}  // namespace

Task<> TileThumbnail::LeaveAsync(IPCameraUtility::PictureOrigin origin, std::shared_ptr<RTSPDecoder> decoder) {
    const QString sID = origin.gID.toString(QUuid::WithoutBraces);
    if (origin.gID.isNull() || decoder->pPS().empty() || decoder->GetSPS().empty() || LifeCycle::IsQuitting())
        co_return;

    SimpleLogger sl("UserControlDeviceView_Unloaded_Task snapshot");
    const QString sStem = sID + QString::number(QRandomGenerator::global()->bounded(INT_MAX)) + "_kestrove_temp";
    const QString sFragmented = sStem + ".mp4";
    const QString sRegular = sStem + "_regular.mp4";
    try {
        if (decoder->bUseOpenSouce) co_return co_await SaveLastPictureAsync(origin, decoder->bgraLast());
        co_await SaveFromRecordingAsync(origin, decoder, sFragmented, sRegular, sl);
    } catch (const std::exception& ex) {
        Utility::LogOrReport(
            "Exception from UserControlDeviceView_Unloaded() in getting a snapshot. " + NL + sl.GetLog(), ex);
    }
    co_await RunOnWorker([=] {
        for (const QString& sName : {sFragmented, sRegular}) {
            Guarded([&] { FileSystem::RemoveFile(FileSystem::Child(Folders::Cache(), sName)); });
        }
    });
}

Task<> TileThumbnail::SaveThumbnailAsync(IPCameraUtility::PictureOrigin origin, QString sfVideoFile, int iWidth,
                                         int iHeight) {
    if (iWidth <= 0 || iHeight <= 0) co_return;
    try {
        const auto thumbnail = co_await Utility::RepeatTryAsync(
            [sfVideoFile] { return GetThumbnailAsync(sfVideoFile, kWidth); },
            {.sStatementName = "sfVideoFile.GetThumbnailAsync",
             .atExcludedExceptions = {ErrorKind::InvalidArgument, ErrorKind::InvalidData, ErrorKind::NotFound},
             .sCaller = "SaveThumbnailAsync"});

        const auto aspect = [](int iX, int iY) { return static_cast<float>(iX) / static_cast<float>(iY); };
        if (!thumbnail || thumbnail->isNull() ||
            std::abs(aspect(thumbnail->width(), thumbnail->height()) - aspect(iWidth, iHeight)) > kAspectTolerance) {
            PCLUtility::AddLog(
                "Extracting thumbnail failed. Possible reason: the thumbnail is a default icon, not an image frame "
                "from the video file.");
            co_return;
        }
        if (co_await SaveImageAsync(origin, *thumbnail))
            PCLUtility::AddLog("Extracting and saving thumbnail succeeded for updating device tile.");
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from SaveThumbnailAsync().", ex);
    }
}
