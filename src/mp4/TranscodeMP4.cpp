/*
 * Rebuilds a fragmented recording as an ordinary MP4 file in two passes over one open source. Read
 * indexes the fragments and completes the movie box; Write then puts out the file type, movie and
 * media data boxes and copies the listed byte ranges behind them. Read must succeed before Write,
 * which uses the open source and the index that it leaves behind. The coroutine runs both passes
 * on a worker and opens the output between them. Damage found while indexing does not stop the
 * rebuild, but turns the final answer to false.
 */
#include "mp4/TranscodeMP4.h"

#include <fcntl.h>

#include <QFile>
#include <QFileInfo>

#include "core/Log.h"
#include "core/Reports.h"
#include "mp4/FragmentIndex.h"
#include "mp4/OutputFile.h"
#include "mp4/RegularFile.h"
#include "platform/Async.h"

namespace MP4::TranscodeMP4 {
namespace {

/// Less than this is hardly more than the boxes before the first fragment.
constexpr qint64 kSourceSizeMin = 1024;

/// A damaged source is only logged, like a failure of the drive.
void LogOrReport(const QString& sReport, const std::exception& ex) {
    const ErrorKind kind = KindOf(ex);
    if (kind == ErrorKind::InvalidData || kind == ErrorKind::InvalidArgument || kind == ErrorKind::EndOfStream)
        PCLUtility::AddLogEx(ex);
    else
        Utility::LogOrReport(sReport, ex);
}

/// One rebuild. Both passes block.
class Transcoding {
public:
    explicit Transcoding(QString sSource) : _sSource(std::move(sSource)) {}

    /// The first pass. False when there is nothing to write.
    bool Read(const QString& sOutput) {
        const QFileInfo properties(_sSource);
        // Comparing QFileInfo objects instead of strings also catches two spellings of one path,
        // such as a relative and an absolute one. Otherwise the source could be opened as its own
        // output.
        if (!properties.exists() || properties == QFileInfo(sOutput)) {
            PCLUtility::AddLog("Unable to rebuild " + _sSource + ": it is missing, or it is the output file too.");
            return false;
        }
        _ulfMP4Size = properties.size();
        if (_ulfMP4Size < kSourceSizeMin) {
            PCLUtility::AddLog(QString("sfMedia size: %1").arg(_ulfMP4Size));
            return false;
        }
        if (!OpenSource() || !Index()) return false;

        PCLUtility::AddLog(
            "Finished the first reading media data of " + _sSource + NL +
            "Starting reading media data by reading this fMP4 file again for writing the transcoded MP4.");
        return Complete();
    }

    /// The second pass. False also when the source is damaged, so that the caller keeps it.
    bool Write(OutputFile& output) {
        try {
            _index.fileTypeBox.Write(output);
            _index.movieBox.Write(output);
            PCLUtility::AddLog("Finished writing meta data of transcoded MP4 " + QFileInfo(output.Path()).fileName() +
                               "Starting to write media data by reading the fMP4 file again. Size: " +
                               QString::number(_index.mediaDataBoxMerged.Length()));
            _index.mediaDataBoxMerged.Write(output);
            if (!CopyMediaData(output)) return false;
            output.Commit();
        } catch (const std::exception& ex) {
            PCLUtility::AddLog("Writing to the transcoded file failed with error: " + MessageOf(ex));
            return false;
        }
        // Checked only after Commit, so that the fragments before the damage remain as a finished
        // file although the answer is false.
        if (_bDamaged) return false;
        PCLUtility::AddLog("File reading in TranscodefMP4toRegularMP4Async() ended normally again.");
        return true;
    }

private:
    bool CopyMediaData(OutputFile& output) {
        try {
            // The ranges follow the media data box directly, in list order. A failed copy returns
            // false, and Write then leaves before Commit.
            for (const auto& [uiOffset, uiLength] : _index.listMediaData)
                output.CopyFrom(_source->Get(), uiOffset, uiLength);
            return true;
        } catch (const std::exception& ex) {
            if (KindOf(ex) == ErrorKind::Denied)
                PCLUtility::AddLog("Exception from TranscodefMP4toRegularMP4Async(): " + MessageOf(ex));
            else
                PCLUtility::AddLog("Writing to the transcoded file failed with error: " + MessageOf(ex));
            return false;
        }
    }

    bool OpenSource() {
        try {
            _source.emplace(_sSource, O_RDONLY);
            return true;
        } catch (const Error& error) {
            PCLUtility::AddLogEx(error);
            // A missing source is thrown on with the first error as its cause, and a denied one
            // unchanged; Read lets both pass. Any other failure to open just ends the rebuild with
            // false.
            if (error.Kind() == ErrorKind::NotFound)
                throw Error(ErrorKind::NotFound, "Unable to find the recording file: " + _sSource,
                            std::current_exception());
            if (error.Kind() == ErrorKind::Denied) throw;
            return false;
        }
    }

    bool Index() {
        try {
            QFile file;
            // QFile does not close a descriptor that it was handed this way, so _source stays open
            // for the second pass when this object goes.
            if (!file.open(_source->Get(), QIODevice::ReadOnly)) throw Error(ErrorKind::IO, file.errorString());
            BoxReader reader(file);
            _index.ReadInitialization(reader);
            PCLUtility::AddTempLog("-------------------Transcoding-----------------------");
            IndexFragments(reader);
            return true;
        } catch (const std::exception& ex) {
            LogOrReport(QString("Exception from TranscodefMP4toRegularMP4(). ulfMP4Size: %1").arg(_ulfMP4Size), ex);
            return false;
        }
    }

    void IndexFragments(BoxReader& reader) {
        // MalformedBox alone is caught here: what was indexed before it is kept, and the rebuild
        // goes on. Any other exception passes to Index, which gives up.
        try {
            _index.ReadFragments(reader);
            PCLUtility::AddLog("File reading in TranscodefMP4toRegularMP4Async() ended normally.");
        } catch (const MalformedBox& damage) {
            LogOrReport("Exception from TranscodefMP4toRegularMP4Async():", damage);
            _bDamaged = true;
        }
    }

    bool Complete() {
        try {
            if (_index.CompleteMovie()) return true;
            PCLUtility::AddLog(
                QString("Exception from TranscodefMP4toRegularMP4(). "
                        "movieBox.trackBoxVideo.mediaBox.mediaInformationBox.sampleTableBox is null. ifMP4Size: %1")
                    .arg(_ulfMP4Size));
        } catch (const std::exception& ex) {
            LogOrReport("Exception from overwriting fMP4.", ex);
        }
        return false;
    }

    const QString _sSource;
    std::optional<FileDescriptor> _source;
    qint64 _ulfMP4Size = 0;
    FragmentIndex _index;
    bool _bDamaged = false;
};

}  // namespace

Task<bool> TranscodefMP4toRegularMP4Async(QString sfMedia, QString sfMP4Transcoded) {
    if (sfMedia.isEmpty() || sfMP4Transcoded.isEmpty()) {
        Utility::LogMessageJsonAsync(
            QString("in sfMedia: sfMedia = %1, sfMP4Transcoded = %2").arg(sfMedia, sfMP4Transcoded));
        co_return false;
    }

    // Lives in the coroutine frame, so the lambdas may hold it by reference across the awaits, and
    // the second pass finds the index of the first.
    Transcoding transcoding(sfMedia);
    if (!co_await RunOnWorker([&] { return transcoding.Read(sfMP4Transcoded); })) co_return false;
    // Opened only now, so that a source which Read turns down leaves the output unopened.
    const auto output = co_await OpenRegularFileAsync(sfMP4Transcoded, "TranscodefMP4toRegularMP4Async");
    if (!output) co_return false;
    co_return co_await RunOnWorker([&] { return transcoding.Write(*output); });
}

}  // namespace MP4::TranscodeMP4
