/*
 * Turns fetched pictures into small JPEG files and keeps two generations of them for each camera.
 * A save passes a check by identifier, waits for the lock, decodes, scales and encodes on a
 * worker, and then writes in a second worker step, copying the last file to the prior one before
 * replacing it. The lock puts saving, looking up and cleaning in sequence across cameras, while
 * the set of identifiers drops a second picture of the same camera instead of queuing it. The
 * conversion of raw pixels shares the encoder but touches neither the files nor the lock.
 */
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QScopeGuard>
#include <QSet>

#include "cameras/snapshots/Snapshot.h"
#include "core/Files.h"
#include "core/Reports.h"

namespace {

// Qt takes the density per metre: 96 / 0.0254 = 3779.5, rounded up.
constexpr int kDotsPerMeter = 3780;  // 96 per inch
constexpr char kLastSuffix[] = "-last.jpg";
constexpr char kPriorSuffix[] = "-prior.jpg";

/// Held during all work on the thumbnails.
AsyncLock alSnapshotSaving;
/// The identifiers whose picture is being stored. Used on the UI thread.
QSet<QString> dicSnapshotSaving;

QString ThumbnailFolder() {
    return FileSystem::Child(Folders::Local(), Snapshot::SNAPSHOTS_FOLDER_NAME);
}

// Takes the picture by value, so that setting the density leaves the caller's image as it was.
QByteArray EncodeJpeg(QImage picture) {
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    QBuffer jpeg;
    if (!picture.save(&jpeg, "JPEG")) throw Error(ErrorKind::Other, "The picture cannot be encoded as JPEG.");
    return jpeg.data();
}

// The factor is capped at 1, so a small picture is never enlarged. Fractions are cut off, which
// can cost a pixel: 1920x1080 at width 310 gives 309x174, because the float quotient lies just
// below 310/1920. A very flat picture would lose its height altogether: 1280x2 at width 320 gives
// 320x0, which is raised to 320x1. The width must not be 0; the caller tests for an empty size.
QSize ScaledSize(QSize size, int iWidthNew) {
    const double dFactor = std::min(static_cast<float>(iWidthNew) / static_cast<float>(size.width()), 1.0f);
    return QSize(static_cast<int>(size.width() * dFactor), static_cast<int>(size.height() * dFactor))
        .expandedTo({1, 1});
}

/// The pixels of a picture at its thumbnail's size, the right way up; a null picture when they would not fit in the
/// memory that a picture may take. Throws `InvalidData` when the picture is damaged.
QImage ReadPixels(QImageReader& reader, int iWidthNew) {
    // The reader scales while it decodes, before it turns the picture upright.
    reader.setAutoTransform(true);
    // The size as stored, before any turning. Some formats do not tell it in advance; then no
    // scaling is set and the picture is read at full size.
    const QSize size = reader.size();
    if (!size.isEmpty()) {
        // This bit is set in each of Qt's transformations that swap width and height, so it covers
        // 270 degrees and the mirrored turns too. The limit applies to the upright width:
        // 4000x3000 stored on its side is seen as 3000x4000, which at width 300 becomes 300x400,
        // so the reader is told 400x300.
        const bool bOnItsSide = reader.transformation() & QImageIOHandler::TransformationRotate90;
        reader.setScaledSize(bOnItsSide ? ScaledSize(size.transposed(), iWidthNew).transposed()
                                        : ScaledSize(size, iWidthNew));
    }
    const auto transform = reader.scaledSize().isValid() ? reader.scaledSize() : size;
    const auto tellOutOfMemory = [&](const QString& sFailure) {
        PCLUtility::AddLog(QString("Exception from GetPixelDataAsync().  ") +
                           QString("%1x%2 transform: ").arg(size.width()).arg(size.height()) +
                           QString("%1x%2 ").arg(transform.width()).arg(transform.height()) + sFailure);
    };
    constexpr qint64 kBytesPerPixel = 4;
    constexpr qint64 kMegabyte = 1024 * 1024;
    // Tested before reading, because beyond its limit Qt returns a null picture, which would be
    // taken for a damaged one below. A limit of 0 means none. The product is formed in 64 bits; a
    // limit of 256 MB admits up to 67,108,864 pixels, for example 8192x8192.
    if (const int iLimit = QImageReader::allocationLimit();
        iLimit > 0 && qint64{transform.width()} * transform.height() * kBytesPerPixel > iLimit * kMegabyte) {
        tellOutOfMemory(QString("The pixels would take more than %1 MB.").arg(iLimit));
        return {};
    }
    try {
        QImage picture = reader.read();
        if (picture.isNull()) throw Error(ErrorKind::InvalidData, "The picture is damaged: " + reader.errorString());
        return picture;
    } catch (const std::bad_alloc& ex) {
        tellOutOfMemory(ex.what());
        return {};
    }
}

/// The bytes to store for a picture: itself when its format is unknown, nothing when it cannot be stored. Throws
/// `InvalidData` when it is damaged.
QByteArray MakeThumbnail(QByteArray abSnapshot, int iWidthNew) {
    QBuffer source(&abSnapshot);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // The format is told from the content, before anything is decoded. Unknown bytes are stored
    // unscaled, yet still under the .jpg name.
    if (reader.format().isEmpty()) return abSnapshot;

    const QImage picture = ReadPixels(reader, iWidthNew);
    if (picture.isNull()) return {};
    // A failed encoding gives empty bytes, on which the caller leaves the stored files alone.
    // Damage found by `ReadPixels` is outside this try and travels on to `SaveSnapShot`.
    try {
        return EncodeJpeg(picture);
    } catch (const std::bad_alloc& ex) {
        PCLUtility::AddLogEx(ex);
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Error in saving a snapshot", ex);
    }
    return {};
}

/// A copy and not a move, so that tiles, in other processes too, find a newest picture at every moment.
void KeepAsPrior(const QString& sID) {
    const QString sLast = FileSystem::Child(ThumbnailFolder(), sID + kLastSuffix);
    const QString sPrior = FileSystem::Child(ThumbnailFolder(), sID + kPriorSuffix);
    // Normal for a camera's first picture: there is nothing to keep yet.
    if (!QFile::exists(sLast)) return PCLUtility::AddLog("GetLastSnapshotFileAsync() returns null for " + sID);

    using enum ErrorKind;
    // The file is read inside the repeated step, so each attempt starts from its present content.
    // A false result is only logged, and the caller still goes on to store the new picture.
    const bool bKept = Utility::RepeatTry([&] { FileSystem::ReplaceFile(sPrior, FileSystem::ReadFile(sLast)); },
                                          {.sStatementName = "File.Move()",
                                           .atExcludedExceptions = {Denied, IO, NotFound, DiskFull},
                                           .sCaller = "SaveSnapShot"});
    if (!bKept) PCLUtility::AddLog("Failed to move a snapshot file to " + sPrior);
}

void StoreThumbnail(const QByteArray& thumbnail, const QString& sID) {
    const bool bHasFolder =
        Utility::RepeatTry([] { FileSystem::CreateFolder(ThumbnailFolder()); },
                           {.sStatementName = "ApplicationData.Current.LocalFolder.CreateFolderAsync",
                            .atExcludedExceptions = {ErrorKind::NotFound, ErrorKind::Denied, ErrorKind::DiskFull},
                            .sCaller = "SaveSnapShot"});
    if (!bHasFolder) {
        return PCLUtility::AddLog(QString("Failed to create the snapshot folder ") + Snapshot::SNAPSHOTS_FOLDER_NAME);
    }
    // Must come before the replacement below; afterwards the older picture would be gone and both
    // files would hold the new one.
    KeepAsPrior(sID);
    try {
        FileSystem::ReplaceFile(FileSystem::Child(ThumbnailFolder(), sID + kLastSuffix), thumbnail);
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(
            ex, QString("Unable to create a snapshot file in folder: ") + Snapshot::SNAPSHOTS_FOLDER_NAME,
            {ErrorKind::Busy, ErrorKind::DiskFull});
    }
}

// The identifier is taken by value because the task runs detached and may outlast the caller's
// string. Matching by containment catches both suffixes at once, so the text must be a whole
// identifier: "cam1" would also match "cam12-last.jpg".
Task<> CleanSnapshotFilesAsync(QString sUID) {
    const PendingWork pending;
    // Waits for a save that holds the lock, so that the files it writes are removed as well.
    const auto lock = co_await alSnapshotSaving.LockAsync();
    co_await RunOnWorker([&] {
        const QDir folder(ThumbnailFolder());
        for (const QString& sName : folder.entryList(QDir::Files)) {
            if (sName.contains(sUID)) FileSystem::RemoveFile(folder.filePath(sName));
        }
    });
}

}  // namespace

Task<> Snapshot::SaveSnapShot(QByteArray abSnapshot, int iWidthNew, QString sID) {
    if (dicSnapshotSaving.contains(sID))
        co_return PCLUtility::AddLog("Snapshot saving is already in progress for " + sID);
    if (abSnapshot.isEmpty()) co_return;
    // Entered before the first suspension, so no other call on the UI thread can come between the
    // test and this entry. The guard is set up only after the test; a refused call must not remove
    // the entry of the save that is running.
    dicSnapshotSaving.insert(sID);
    const auto done = qScopeGuard([&] { dicSnapshotSaving.remove(sID); });

    const PendingWork pending;
    try {
        // Held over decoding as well as writing, so one picture at a time takes up memory for its
        // pixels.
        const auto lock = co_await alSnapshotSaving.LockAsync();
        const QByteArray thumbnail = co_await RunOnWorker([&] { return MakeThumbnail(abSnapshot, iWidthNew); });
        if (!thumbnail.isEmpty()) co_await RunOnWorker([&] { StoreThumbnail(thumbnail, sID); });
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(
            ex, "Exception in SaveSnapShot(): ", {ErrorKind::InvalidData, ErrorKind::Busy, ErrorKind::DiskFull});
        PCLUtility::AddLog("Exception in saving new snapshot from SaveSnapShot(). " + MessageOf(ex));
    }
}

// Waiting for the lock means that a save in progress is finished before the test. The lock is
// released on return, and later pictures appear under the same path.
Task<QString> Snapshot::GetLastSnapshotFileAsync(QString sID) {
    try {
        const auto lock = co_await alSnapshotSaving.LockAsync();
        if (!co_await Utility::DoesFolderExistAsync(Folders::Local(), SNAPSHOTS_FOLDER_NAME)) {
            PCLUtility::AddLog(QString("StorageFolder is null for ") + SNAPSHOTS_FOLDER_NAME);
        } else if (co_await Utility::DoesFileExistAsync(ThumbnailFolder(), sID + kLastSuffix)) {
            co_return FileSystem::Child(ThumbnailFolder(), sID + kLastSuffix);
        }
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception in GetLastSnapshotFile():", {ErrorKind::NotFound});
    }
    co_return {};
}

void Snapshot::CleanSnapshotFiles(const QString& sUID) {
    // Every name contains the empty text.
    if (!sUID.isEmpty()) Detach(CleanSnapshotFilesAsync(sUID), "Exception from CleanSnapshotfiles():");
}

Task<QByteArray> Snapshot::BgraToJpegAsync(QByteArray bgra, int width, int height, qsizetype iBytesPerLine) {
    if (iBytesPerLine == 0) iBytesPerLine = qsizetype{width} * 4;
    // The last row needs no padding: 2x3 pixels with rows 12 bytes apart need 12 * 2 + 8 = 32
    // bytes, not 36. A negative distance fails the test against the row width.
    if (width <= 0 || height <= 0 || iBytesPerLine < qsizetype{width} * 4 ||
        bgra.size() < iBytesPerLine * (height - 1) + qsizetype{width} * 4) {
        throw Error(ErrorKind::InvalidArgument, "Pixels are missing. Parameter name: bgra");
    }
    // The lambda borrows the parameters by reference, which holds because this coroutine stays
    // suspended until the worker is done.
    co_return co_await RunOnWorker([&] {
        // Qt wants the unused byte of this format to be 255.
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const auto* source = reinterpret_cast<const uchar*>(bgra.constData()) + y * iBytesPerLine;
            for (QRgb& pixel : std::span(reinterpret_cast<QRgb*>(picture.scanLine(y)), width)) {
                // Red is the third byte of the source, and `qRgb` sets the top byte to 255 itself:
                // the bytes 10, 20, 30, 0 become 0xFF1E140A.
                pixel = qRgb(source[2], source[1], source[0]);
                source += 4;
            }
        }
        return EncodeJpeg(picture);
    });
}
