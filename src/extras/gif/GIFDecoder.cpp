/*
 * Turns a GIF file into composed JPEG frames in three stages: copy the file to a cache folder,
 * parse its blocks into `structure`, then set up a canvas over the cached bytes. Each stage
 * reports through `sError`, and the next one runs only while that is empty. Frames build on the
 * canvas left by those before, so they are made strictly in order through a shared index. Reading,
 * drawing and encoding run on workers, while the coroutines hold a reference to the decoder so
 * that it outlives them.
 */
#include "extras/gif/GIFDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QUuid>

#include "core/Files.h"
#include "core/Reports.h"
#include "extras/gif/GIFUtility.h"
#include "platform/Memory.h"

namespace GIF {
namespace {

constexpr auto kCacheTime = 12h;
constexpr qint64 kLargestFile = qint64{1} << 30;  // the file is held in memory whole while it is read
constexpr auto kCannotCache = "Unable to cache the GIF file for processing";

// Held while old copies are swept, so that two decoders disposed together do not list and delete
// the same files at once.
AsyncLock g_alCacheFolder;

QString CacheFolder() {
    return Folders::Local() + "/GIF File Cache";
}

QString MemoryFigure() {
    // Integer division drops the rest: 1,999,999 gives 1.
    return QString::number(MemoryStatus::Current().AppMemoryUsage / 1'000'000);
}

QString InsufficientMemory(const QString& sFor) {
    return "Insufficient memory to " + sFor + " Total Memory (MB):" + MemoryFigure() +
           "  We are trying to minimize the memory footprint of Tarvolin without giving up too much performance.";
}

// `work` is held by value and handed to a worker afresh for each attempt, so it must be copyable
// and fit to run more than once. Callers have to test the result, since it can come back without a
// value.
template <typename Work>
auto RetryOnWorker(Work work, const char* statement, const char* caller) {
    using enum ErrorKind;
    return Utility::RepeatTryAsync([work] { return RunOnWorker(work); },
                                   {.sStatementName = statement,
                                    .atExcludedExceptions = {NotFound, Denied, DiskFull, Busy, AlreadyExists, IO},
                                    .sCaller = caller});
}

int DeleteOldCopies() {
    const auto dtOldest = QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(kCacheTime).count());
    int iDeleted = 0;
    for (const auto& file : QDir(CacheFolder()).entryInfoList(QDir::Files)) {
        // A younger copy stays, because it may belong to a decoder that is still playing.
        if (file.lastModified() < dtOldest) iDeleted += FileSystem::RemoveFile(file.filePath());
    }
    return iDeleted;
}

// Takes the name by value and touches no decoder, since it is started from the destructor and goes
// on after the object is gone.
Task<> CleanAsync(QString sfCachedFile) {
    co_await RetryOnWorker([=] { return FileSystem::RemoveFile(sfCachedFile); }, "sfCachedFile.DeleteAsync()",
                           "CleanAsync");
    const auto lock = co_await g_alCacheFolder.LockAsync();
    const int iDeleted = co_await RunOnWorker(DeleteOldCopies);
    if (iDeleted > 30) Utility::LogMessageJsonAsync("Number of deleted old cached files: " + QString::number(iDeleted));
}

/// Empty when the picture cannot be encoded.
QByteArray EncodeJpeg(const QImage& canvas, float fScale) {
    // JPEG has no alpha, so what is still transparent shows in the background's colour.
    auto picture = canvas.convertToFormat(QImage::Format_RGB32);
    if (fScale != 1) {
        // The fraction is cut off, so 333 at 0.5 becomes 166. The bounds keep the cast to int
        // defined for huge or negative scales. A side that comes to 0, such as 1 at 0.5, makes a
        // null image, which cannot be saved and so yields the empty result.
        const auto scale = [&](int iSide) { return static_cast<int>(std::fmin(std::fmax(iSide * fScale, 0), 65535)); };
        picture = picture.scaled(scale(canvas.width()), scale(canvas.height()), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    QBuffer jpeg;
    return picture.save(&jpeg, "JPEG", 90) ? jpeg.data() : QByteArray();
}

}  // namespace

Task<> GIFDecoder::RetrieveData(QString sfCurrent) {
    if (sfCurrent.isEmpty()) co_return;
    // Keeps the decoder alive across the awaits, as the workers use `this`. It requires that a
    // shared_ptr already owns the object.
    const auto self = shared_from_this();
    sError.clear();
    try {
        uiFileSize = QFileInfo(sfCurrent).size();
        // QFileInfo also gives 0 for a file that does not exist, so that case ends here too.
        if (uiFileSize == 0) {
            sError = "The GIF file is empty.";
            co_return;
        }
        // Exactly 1 GiB still passes. A file of 1,610,612,736 bytes is refused and shown as 1536
        // MB.
        if (uiFileSize > kLargestFile) {
            const QString sTooLarge = "This GIF File may be too large for this computer to handle. File Size (MB): " +
                                      QString::number(uiFileSize / 1024 / 1024);
            PCLUtility::AddLog(sTooLarge);  // the file's size, not a fault
            sError = "Error in decoding GIF:" + sTooLarge;
            co_return;
        }
        co_await CacheAsync(sfCurrent);
        if (sError.isEmpty()) co_await ParseAsync();
        if (sError.isEmpty()) co_await InitializeAsync();
    } catch (const TruncatedError& ex) {
        sError = ex.Message();
    } catch (const std::bad_alloc& ex) {
        sError = InsufficientMemory("decode this GIF file.");
        PCLUtility::AddLogEx(ex);
    } catch (const std::exception& ex) {
        // A failure of the environment leaves the decoder valid and shows its message bare.
        // Anything else marks it invalid and gets the prefix, except that a denied access has its
        // own text.
        bValid = Utility::IsEnvironmentFailure(ex);
        sError = KindOf(ex) == ErrorKind::Denied ? "Unauthorized access."
                                                 : (bValid ? "" : "Error in decoding GIF:") + MessageOf(ex);
        Utility::LogOrReport("Exception in RetrieveData(). ", ex);
    }
}

Task<> GIFDecoder::CacheAsync(QString sfCurrent) {
    // The copy of an earlier file is given up first, since its name is about to be overwritten.
    Dispose();
    const auto copy = [sfCurrent] {
        FileSystem::CreateFolder(CacheFolder());
        // A fresh name for each attempt, so copies never collide, even when several decoders open
        // the same file.
        const auto sCopy = FileSystem::Child(CacheFolder(), QUuid::createUuid().toString(QUuid::WithoutBraces));
        FileSystem::ReplaceFile(sCopy, FileSystem::ReadFile(sfCurrent, kLargestFile));
        return sCopy;
    };
    _sfCachedFile = (co_await RetryOnWorker(copy, "sfCurrent.CopyAsync", "RetrieveData")).value_or("");
    if (_sfCachedFile.isEmpty()) {
        PCLUtility::AddLog("sfCachedFile is null");
        sError = kCannotCache;
    }
}

Task<> GIFDecoder::ParseAsync() {
    const auto abData = co_await RunOnWorker([this] { return FileSystem::ReadFile(_sfCachedFile); });
    if (GIFUtility::IsGIFFile(abData)) {
        // The bytes are only borrowed by the parser. They live in this coroutine until the worker
        // is done, and `structure` holds copies, not views.
        structure = co_await RunOnWorker([&] { return Structure::Parse(abData); });
    } else {
        sError = "The file does not appear to be a GIF.";
    }
}

Task<> GIFDecoder::InitializeAsync() {
    const auto self = shared_from_this();
    ClearPixelData();
    RestartFrameIndex();
    // Set in advance so that every early return leaves an error behind. It is cleared only once
    // both the canvas and the bytes are in place.
    sError = kCannotCache;
    if (_sfCachedFile.isEmpty()) co_return;

    const auto abCached = co_await RetryOnWorker([this] { return FileSystem::ReadFile(_sfCachedFile); },
                                                 "sfCachedFile.OpenReadAsync()", "InitializeAsync");
    if (!abCached) {
        PCLUtility::AddLog("Unable to open sfCachedFile in InitializeAsync()");
        co_return;
    }
    if (structure.listImageData.empty()) {
        sError = "Unable to initialize the GIF decoder. Please report this error if it keeps happening.";
        co_return;
    }

    try {
        // If the constructor throws, the optional stays empty, and `GetNextFrameAsync` then
        // returns empty pictures.
        _canvas.emplace(structure);
        _abCached = *abCached;
        sError.clear();
    } catch (const std::bad_alloc&) {
        const auto& screen = structure.logicalDescriptor;
        Utility::LogMessageJsonAsync(
            QString(
                "Insufficient memory error in GIDecoder.InitializeAsync(). Image resolution: %1x:%2 Total Memory(MB):")
                .arg(screen.usLogicalScreenWidth)
                .arg(screen.usLogicalScreenHeight) +
            MemoryFigure());
        sError = InsufficientMemory("play the GIF.");
    } catch (const Error& ex) {
        sError = "Error in initializing the GIF decoder: " + ex.Message() +
                 " Please report this error if it keeps happening.";
    }
}

Task<GIFrame> GIFDecoder::GetNextFrameAsync(GIFrame::GIFrameType gFrameType, float fScale) {
    // With three frames, index 3 ends here until `RestartFrameIndex`. So does any call before
    // initialisation or after `ClearPixelData`.
    if (!_canvas || _uiCurrentFrameIndex >= structure.listImageData.size()) {
        Utility::LogMessageJsonAsync(
            "_uiCurrentFrameIndex is beyond the range of BitmapDecoder's decoded frame range.");
        co_return GIFrame();
    }

    const auto self = shared_from_this();
    GIFrame result;
    try {
        const auto& frame = structure.listImageData[_uiCurrentFrameIndex];
        result.imrs = co_await RunOnWorker([&] {
            // The canvas keeps its full size; `fScale` affects only the encoded picture, so later
            // frames still compose exactly.
            _canvas->DrawFrame(DecodeFrame(_abCached, structure, frame), frame);
            return EncodeJpeg(_canvas->Image(), fScale);
        });
        // Reached only if nothing threw. An empty JPEG alone does not hold the index back.
        ++_uiCurrentFrameIndex;
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData || KindOf(ex) == ErrorKind::Unsupported)
            PCLUtility::AddLogEx(ex);  // the file's fault
        else
            Utility::LogOrReport("Exception in GetNextFrameAsync().", ex);
    }

    using enum GIFrame::GIFrameType;
    if (gFrameType == BitmapImageAndArray || gFrameType == InMemoryRandomAccessStream) co_return result;
    Utility::LogMessageJsonAsync("Unhandled gFrameType in GetNextFrameAsync():" + QString::number(int(gFrameType)));
    co_return GIFrame();
}

void GIFDecoder::ClearPixelData() {
    // The cached file and the index stay, so `InitializeAsync` can set everything up again from
    // the copy.
    _canvas.reset();
    _abCached.clear();
}

void GIFDecoder::Dispose() {
    // Moving the name out makes a second call do nothing, and the cleaning task owns the only
    // record of the file.
    if (!_sfCachedFile.isEmpty()) Detach(CleanAsync(std::exchange(_sfCachedFile, {})), "Exception in Clean(). ");
}

}  // namespace GIF
