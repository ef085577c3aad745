/*
 * Puts a picked MP4 file and a picked WAV file together into a new MP4 file. MergeMediaFilesAsync
 * drives one Merge object: PickFilesAsync fills in its three paths, then RenderAsync builds a
 * composition from them and writes it out. That order is needed, since RenderAsync uses the paths
 * without checking that they are set. The steps add lines to a log in the same object, which goes
 * to the app's log after success, cancelling and a caught failure alike.
 */
#include "pages/settings/transfer/MergeMediaFiles.h"

#include <filesystem>

#include <QFileInfo>

#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "core/Text.h"
#include "playback/MediaComposition.h"

namespace {

constexpr auto kPictures = PickerRequest::Location::Pictures;

QString NameOf(const QString& sPath) {
    return QFileInfo(sPath).fileName();
}

/// Also through a link, or under another spelling on a drive that ignores case.
bool IsSameFile(const QString& sFirst, const QString& sSecond) {
    // An output file that does not exist yet makes the comparison fail or give false. Either way
    // the result is false, so a new name counts as a different file.
    std::error_code ignored;
    return std::filesystem::equivalent(QFile::encodeName(sFirst).data(), QFile::encodeName(sSecond).data(), ignored);
}

/// One merge, with the log of its steps.
class Merge {
public:
    /// False when the user cancelled.
    Task<bool> PickFilesAsync() {
        _sVideo = co_await Utility::PickAsync({.startLocation = kPictures, .extensions = {".mp4"}});
        if (!LogChoice(_sVideo, "Selected video file: ", "MP4 file selection for media file merge canceled.")) {
            co_return false;
        }
        _sAudio = co_await Utility::PickAsync({.startLocation = kPictures, .extensions = {".wav"}});
        if (!LogChoice(_sAudio, "Selected audio file: ", "WAV file selection for media file merge canceled.")) {
            co_return false;
        }
        // The last extension is dropped for the suggestion: "cam.2.mp4" gives
        // "cam.2_with_audio.mp4".
        _sOutput =
            co_await Utility::PickAsync({.kind = PickerRequest::Kind::SaveFile,
                                         .startLocation = kPictures,
                                         .sTypeName = "MP4 Video",
                                         .extensions = {".mp4"},
                                         .sSuggestedName = QFileInfo(_sVideo).completeBaseName() + "_with_audio.mp4"});
        co_return LogChoice(_sOutput, "Selected final video file: ", "Saving merged media file canceled.");
    }

    // Only a finished rendering returns early. A refused output file and a rendering that reports
    // false both end at the failure message, while exceptions pass on to MergeMediaFilesAsync.
    Task<> RenderAsync() {
        const PendingWork pending;
        // Checked before anything is composed, because rendering into an input would overwrite
        // what it is reading from. The reason goes to the log only.
        if (IsSameFile(_sOutput, _sVideo) || IsSameFile(_sOutput, _sAudio)) {
            Log("The final video file is one of the files to merge.");
        } else if (co_await Utility::RenderToFile(co_await ComposeAsync(), _sOutput)) {
            Log("MediaComposition rendering finished. Video-only and waveform audio file has been merged into: " +
                NameOf(_sOutput));
            co_return Utility::ShowMessageAsync("Video and audio have been merged into file: " + NameOf(_sOutput));
        }
        Utility::ShowMessageAsync("Video and audio failed to merge.");
    }

    void Log(const QString& sLine) { _sLog += sLine + NL; }
    const QString& GetLog() const { return _sLog; }

private:
    bool LogChoice(const QString& sPath, const QString& sSelected, const QString& sCancelled) {
        // An empty path stands for a cancelled picker, here and in the return value.
        Log(sPath.isEmpty() ? sCancelled : sSelected + NameOf(sPath));
        return !sPath.isEmpty();
    }

    // When a file cannot be opened, the exception leaves the log ending at the last finished step,
    // which shows whether the WAV or the MP4 was at fault.
    Task<MediaComposition> ComposeAsync() {
        MediaComposition composition;
        Log("MediaComposition has been created.");
        composition.AudioTrack = co_await BackgroundAudioTrack::CreateFromFileAsync(_sAudio);
        Log("BackgroundAudioTrack has been created.");
        Log("BackgroundAudioTrack has been added to a MediaComposition.");

        const QFileInfo video(_sVideo);
        Log("Video only file path: " + _sVideo);
        // Whole units of 1,048,576 bytes, rounded down: 1,500,000 bytes are logged as 1, and a
        // smaller file than one unit as 0.
        Log("Video only file size (M): " + QString::number(video.size() >> 20));
        Log("Video only file date: " + Utility::ToRegionalText(video.lastModified()) +
            video.lastModified().toString(" t"));

        composition.Clip = co_await MediaClip::CreateFromFileAsync(_sVideo);
        Log("Video MediaClip has been created.");
        Log("Video MediaClip has been added to a MediaComposition.");
        co_return composition;
    }

    QString _sVideo;
    QString _sAudio;
    QString _sOutput;
    QString _sLog;
};

}  // namespace

Task<> MergeMediaFilesAsync() {
    // Declared outside the try block so that the handler and the last line can still read the log.
    Merge merge;
    merge.Log("Processing recording files.");
    try {
        if (co_await merge.PickFilesAsync()) co_await merge.RenderAsync();
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync(
            XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") + NL +
            MessageOf(ex));
        // A file that is not what its name says tells the maker nothing.
        const ErrorKind kind = KindOf(ex);
        if (kind == ErrorKind::InvalidData || kind == ErrorKind::Unsupported || Utility::IsEnvironmentFailure(ex)) {
            merge.Log(MessageOf(ex));
        } else {
            Utility::LogMessageJsonExAsynch("Exception from btMergeMediaFiles_Click()." + NL + merge.GetLog(), ex);
        }
    }
    PCLUtility::AddLog(merge.GetLog());
}
