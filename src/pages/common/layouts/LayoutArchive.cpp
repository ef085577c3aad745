#include "pages/common/layouts/LayoutArchive.h"

#include <zip.h>

#include <array>
#include <list>

#include <QFile>

#include "core/Json.h"
#include "core/Log.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

constexpr qsizetype kLargestImport = 128 << 20;

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

struct Entry {
    QString sName;
    QByteArray content;
};

[[noreturn]] void Fail(int iCode) {
    zip_error_t error;
    zip_error_init_with_code(&error, iCode);
    const QString sMessage = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    const bool bDrive = iCode == ZIP_ER_OPEN || iCode == ZIP_ER_NOENT || iCode == ZIP_ER_READ ||
                        iCode == ZIP_ER_WRITE || iCode == ZIP_ER_TMPOPEN;
    throw Error(bDrive ? ErrorKind::IO : ErrorKind::InvalidData, sMessage);
}

[[noreturn]] void Fail(const Archive& archive) {
    Fail(zip_error_code_zip(zip_get_error(archive.get())));
}

Archive Open(const QString& sPath, int iFlags) {
    int iCode = 0;
    Archive archive(zip_open(QFile::encodeName(sPath).constData(), iFlags, &iCode), &zip_discard);
    if (!archive) Fail(iCode);
    return archive;
}

/// The archive in `bytes`, which must outlive it.
Archive OpenBytes(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    const int iCode = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!opened) {
        zip_source_free(source);
        Fail(iCode);
    }
    return Archive(opened, &zip_discard);
}

/// Inflates in steps and to the very end, which is where the checksum is compared.
QByteArray Inflate(const Archive& archive, const zip_stat_t& entry, qsizetype room) {
    if (entry.size > static_cast<zip_uint64_t>(room)) throw Error(ErrorKind::InvalidData, "An entry is too large.");
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive.get(), entry.index, 0),
                                                                  &zip_fclose);
    if (!file) Fail(archive);

    const auto statedSize = static_cast<qsizetype>(entry.size);
    QByteArray content;
    std::array<char, 16384> step;
    while (content.size() <= statedSize) {
        const zip_int64_t count = zip_fread(file.get(), step.data(), step.size());
        if (count < 0) Fail(zip_error_code_zip(zip_file_get_error(file.get())));
        if (count == 0) break;
        content.append(step.data(), count);
    }
    if (content.size() != statedSize) throw Error(ErrorKind::InvalidData, "An entry is not of its stated length.");
    return content;
}

bool HoldsItsOwnName(const Entry& entry) {
    try {
        return QUuid::fromString(JsonValue<QString>(ParseJson(entry.content), "guid")) ==
               QUuid::fromString(entry.sName);
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<Entry> ReadLayouts(const Archive& archive) {
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive.get(), 0));
    std::vector<Entry> layouts;
    qsizetype room = kLargestImport;
    for (zip_uint64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0) Fail(archive);
        Entry entry{QString::fromUtf8(stat.name).section('/', -1).section('\\', -1).toLower(), {}};
        if (LayoutFiles::IsLayoutName(entry.sName)) {
            entry.content = Inflate(archive, stat, std::min(room, LayoutFiles::kLargestFile));
            room -= entry.content.size();
        }
        if (HoldsItsOwnName(entry)) {
            layouts.push_back(std::move(entry));
        } else {
            PCLUtility::AddLog("Skipped an entry that is no multi-view configuration: " + entry.sName.left(100));
        }
    }
    return layouts;
}

}  // namespace

void LayoutArchive::Export(const QString& sPath) {
    const QString sFolder = LayoutFiles::OpenFolder();
    const QStringList names = LayoutFiles::ListFileNames();
    if (names.isEmpty()) {
        // libzip writes no file for an archive without entries, which is just an end-of-directory record.
        return FileSystem::ReplaceFile(sPath, QByteArray("PK\x05\x06").append(18, '\0'));
    }

    std::list<QByteArray> contents;  // libzip reads them only when it closes the archive
    Archive archive = Open(sPath, ZIP_CREATE | ZIP_TRUNCATE);
    for (const QString& sName : names) {
        const QByteArray& content = contents.emplace_back(FileSystem::ReadFile(FileSystem::Child(sFolder, sName)));
        auto* source = zip_source_buffer(archive.get(), content.constData(), static_cast<size_t>(content.size()), 0);
        if (!source || zip_file_add(archive.get(), qUtf8Printable(sName), source, 0) < 0) {
            zip_source_free(source);
            Fail(archive);
        }
    }
    if (zip_close(archive.get()) != 0) Fail(archive);
    std::ignore = archive.release();  // closing has freed it
}

std::vector<std::pair<QString, QByteArray>> LayoutArchive::ReadLayouts(const QByteArray& archive) {
    std::vector<std::pair<QString, QByteArray>> layouts;
    for (Entry& entry : ::ReadLayouts(OpenBytes(archive))) layouts.emplace_back(entry.sName, std::move(entry.content));
    return layouts;
}

int LayoutArchive::Import(const QString& sPath) {
    const auto layouts = ::ReadLayouts(Open(sPath, ZIP_RDONLY));
    const QString sFolder = LayoutFiles::OpenFolder();
    int iCount = 0;
    for (const Entry& layout : layouts) {
        try {
            const QString sTarget = FileSystem::Child(sFolder, layout.sName);
            if (QFile::exists(sTarget)) throw Error(ErrorKind::AlreadyExists, layout.sName + " exists already.");
            FileSystem::ReplaceFile(sTarget, layout.content);
            ++iCount;
        } catch (const Error& ex) {
            PCLUtility::AddLogEx(ex);
        }
    }
    return iCount;
}
