#include "core/Files.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QLoggingCategory>

#include "core/Reports.h"

namespace {

Q_LOGGING_CATEGORY(resourceFiles, "kestrove.resources", QtWarningMsg)

QFileInfo EntryOf(const QString& sFolder, const QString& sName) {
    try {
        return QFileInfo(FileSystem::Child(sFolder, sName));
    } catch (const Error&) {
        return {};
    }
}

void CollectFiles(const QString& sFolder, QStringList& files) {
    FileSystem::RequireFolder(sFolder);
    const QDir folder(sFolder);
    for (const QString& sName : folder.entryList(QDir::Files, QDir::Name)) files << folder.filePath(sName);
    // Links are left out because they can lead in a circle.
    for (const QString& sName : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        CollectFiles(folder.filePath(sName), files);
    }
}

QImage DecodePicture(QByteArray abData) {
    QBuffer buffer(&abData);
    QImageReader reader(&buffer);
    const QImage biNew = reader.read();
    if (!biNew.isNull()) return biNew;

    if (abData.size() < 100) {
        PCLUtility::AddLog(
            QString("Erroneous image capture. GetBitmapImageAsync() abData size: %1").arg(abData.size()));
    } else {
        PCLUtility::AddLog(QString("biNew width:%1, height:%2, abData size: %3")
                               .arg(biNew.width())
                               .arg(biNew.height())
                               .arg(abData.size()));
        PCLUtility::AddLogEx(Error(ErrorKind::InvalidData, reader.errorString()));
    }
    return biNew;
}

QByteArray EncodePng(const QImage& picture) {
    constexpr int kDotsPerMeter = 3780;  // 96 to the inch
    QImage opaque = picture.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
    opaque.setDotsPerMeterX(kDotsPerMeter);
    opaque.setDotsPerMeterY(kDotsPerMeter);
    QBuffer buffer;
    if (!opaque.save(&buffer, "PNG")) throw Error(ErrorKind::InvalidData, "The picture could not be encoded.");
    return buffer.data();
}

}  // namespace

Task<bool> Utility::DoesFileExistAsync(QString sf, QString sFileName) {
    return RunOnWorker([=] { return EntryOf(sf, sFileName).isFile(); });
}

Task<bool> Utility::DoesFolderExistAsync(QString sf, QString sFolderName) {
    return RunOnWorker([=] { return EntryOf(sf, sFolderName).isDir(); });
}

Task<QString> Utility::ReadAllTextAsync(QString sfFile) {
    return RunOnWorker([=] { return DecodeText(FileSystem::ReadFile(sfFile)); });
}

Task<std::optional<QString>> Utility::ReadAllTextAsync(QString sfFolder, QString sFileName) {
    const QString sFile = FileSystem::Child(sfFolder, sFileName);
    co_return co_await RunOnWorker([=]() -> std::optional<QString> {
        const auto content = FileSystem::ReadOwnFileOrSetAside(sFile);
        return content ? std::optional(DecodeText(*content)) : std::nullopt;
    });
}

Task<> Utility::WriteAllTextAsync(QString sfFolder, QString sFileName, QString sText) {
    const PendingWork pending;
    const QString sFile = FileSystem::Child(sfFolder, sFileName);
    co_await RunOnWorker([=] { FileSystem::ReplaceOwnFile(sFile, sText.toUtf8()); });
}

Task<> Utility::WriteAlltextAsync(QString sfFile, QString sContents) {
    const PendingWork pending;
    co_await RunOnWorker([=] { FileSystem::ReplaceFile(sfFile, sContents.toUtf8()); });
}

Task<std::optional<QString>> Utility::CreateFileEx(QString sfFolder, QString sFileName,
                                                   FailureToast ucMediaFileToastNotification, Keep keep) {
    using enum ErrorKind;
    const auto create = [=] {
        const QString sFile = FileSystem::Child(sfFolder, sFileName);
        if (keep == Keep::No)
            FileSystem::RequireCreatable(sFile);
        else
            FileSystem::CreateFile(sFile);
        return sFile;
    };
    return RepeatTryAsync([=] { return RunOnWorker(create); },
                          {.sStatementName = "sfFolder.CreateFileAsync()",
                           .atExcludedExceptions = {NotFound, Busy, Denied, DiskFull, IO},
                           .ucMediaFileToastNotification = std::move(ucMediaFileToastNotification),
                           .sCaller = "CreateFileEx"});
}

Task<QStringList> Utility::GetAllFilesAsync(QString isFolder) {
    QStringList files;
    try {
        co_await RunOnWorker([&] { CollectFiles(isFolder, files); });
    } catch (const std::exception& ex) {
        LogMessageJsonExAsynch("Exception by GetAllFilesAsync():", ex);
    }
    co_return files;
}

QString Utility::AddToFutureAccessList(const QString& si) {
    if (si.isEmpty()) {
        PCLUtility::AddLog("si is null in AddToFutureAccessList()");
        return {};
    }
    return QFileInfo(si).absoluteFilePath();
}

std::unique_ptr<QIODevice> Utility::GetStreamFromResourceFile(const QString& sFileName, const QString& sComponent) {
    for (QDirIterator files(sComponent, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        const QString sPath = files.next();
        qCDebug(resourceFiles) << sPath;
        if (!sPath.endsWith(sFileName, Qt::CaseInsensitive)) continue;
        if (auto file = std::make_unique<QFile>(sPath); file->open(QIODevice::ReadOnly)) return file;
    }
    throw Error(ErrorKind::NotFound, "Unable to find resource file:" + sFileName);
}

QString Utility::GetTextFromResourceFile(const QString& sFileName, const QString& sComponent) {
    try {
        return DecodeText(GetStreamFromResourceFile(sFileName, sComponent)->readAll());
    } catch (const std::exception& ex) {
        LogMessageJsonExAsynch("Exception from GetTextFromResourceFile():", ex);
        return "N/A";
    }
}

Task<bool> Utility::SaveWriteableBitmap(QString sf, QString sFileName, QImage wb) {
    if (sf.isEmpty() || sFileName.isEmpty() || wb.isNull()) co_return false;
    const PendingWork pending;
    co_await RunOnWorker(
        [=] { FileSystem::ReplaceFile(FileSystem::Child(sf, sFileName), EncodePng(wb), FileSystem::Access::Shared); });
    co_return true;
}

Task<QImage> Utility::GetBitmapImageAsync(QByteArray abData) {
    return RunOnWorker([=] { return DecodePicture(abData); });
}
