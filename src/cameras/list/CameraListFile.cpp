#include "cameras/list/CameraListFile.h"

#include <algorithm>

#include "cameras/JsonMembers.h"
#include "cameras/RecordJson.h"
#include "core/Log.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace CameraListFile {
namespace {

constexpr char kLockFile[] = "DictDevice.lock";
/// A list this small may be what is left after an accident, so it never replaces the backup.
constexpr qsizetype kLargestWithoutBackup = 6000;

const StoredCamera* Find(const StoredCameras& cameras, const QUuid& gID) {
    const auto found = std::ranges::find(cameras, gID, &StoredCamera::gID);
    return found == cameras.end() ? nullptr : &*found;
}

QUuid IdentifierIn(const std::string& sKey) {
    QUuid gID;
    MemberReader::Read(sKey, gID);
    return gID;
}

/// Nothing when the file is missing, empty or unreadable.
std::optional<StoredCameras> ReadOrSetAside(const QString& sPath) {
    if (!FileSystem::Exists(sPath)) return std::nullopt;
    try {
        // A link or a FIFO in its place is set aside, never read.
        const QByteArray text = FileSystem::ReadOwnFile(sPath);
        if (text.isEmpty()) return std::nullopt;
        return Parse(text).stored;
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
        PCLUtility::AddLog("The unreadable camera list is kept as " + FileSystem::SetAside(sPath));
        return std::nullopt;
    }
}

/// A secret that could not be opened is kept until the user enters another in its place.
void CarryOverUnopened(const StoredCameras& before, StoredCameras& now) {
    for (StoredCamera& camera : now) {
        const StoredCamera* old = Find(before, camera.gID);
        if (!old) continue;
        for (const auto& secret : old->unopened) {
            const Json::json_pointer member(secret.first);
            if (camera.record.contains(member) && camera.record.at(member).get<QString>().isEmpty()) {
                camera.unopened.insert(secret);
            }
        }
    }
}

StoredCameras Merge(const StoredCameras& before, const StoredCameras& now, const StoredCameras& inFile) {
    StoredCameras merged;
    for (const StoredCamera& ours : now) {
        const StoredCamera* old = Find(before, ours.gID);
        const StoredCamera* theirs = Find(inFile, ours.gID);
        if (old && !theirs) continue;  // deleted elsewhere
        merged.push_back(old && old->record == ours.record ? *theirs : ours);
    }
    for (const StoredCamera& theirs : inFile) {
        if (!Find(before, theirs.gID) && !Find(now, theirs.gID)) merged.push_back(theirs);  // added elsewhere
    }
    return merged;
}

QByteArray Format(StoredCameras cameras) {
    Json object = Json::object();
    for (StoredCamera& camera : cameras) {
        StoredSecrets::ProtectRecord(camera.record, camera.unopened);
        object[camera.gID.toString(QUuid::WithoutBraces).toStdString()] = std::move(camera.record);
    }
    return ToJsonBytes(object);
}

}  // namespace

QString PathOf(const QString& sDictFileName) {
    return FileSystem::Child(Folders::Local(), sDictFileName);
}

DeviceDictionary ReadRecords(const Json& cameras) {
    if (!cameras.is_object()) throw Error(ErrorKind::InvalidData, "The text is not a camera list.");
    DeviceDictionary records;
    for (const auto& [sKey, record] : cameras.items()) {
        auto camera = std::make_shared<NVTInfo>(record.get<NVTInfo>());
        camera->gID = IdentifierIn(sKey);
        records.Set(std::move(camera));
    }
    return records;
}

Contents Parse(const QByteArray& text) {
    Json json = ParseJson(text);
    std::map<QUuid, StoredSecrets::Unopened> unopened;
    for (auto& [sKey, record] : json.items()) unopened[IdentifierIn(sKey)] = StoredSecrets::OpenRecord(record);

    Contents contents{.cameras = ReadRecords(json)};
    contents.stored = Capture(contents.cameras);
    for (StoredCamera& camera : contents.stored) camera.unopened = std::move(unopened[camera.gID]);
    return contents;
}

StoredCameras Capture(const DeviceDictionary& cameras) {
    StoredCameras stored;
    for (const auto& camera : cameras) stored.push_back({.gID = camera->gID, .record = *camera});
    return stored;
}

StoredCameras Save(const StoredCameras& before, StoredCameras now) {
    CarryOverUnopened(before, now);
    const FileLock lock(PathOf(kLockFile));
    const QString sPath = PathOf(sDeviceDictionaryFilePath);
    const auto inFile = ReadOrSetAside(sPath);
    FileSystem::ReplaceOwnFile(sPath, Format(inFile ? Merge(before, now, *inFile) : now));
    return now;
}

bool Backup() {
    const FileLock lock(PathOf(kLockFile));
    QByteArray text;
    try {
        text = FileSystem::ReadOwnFile(PathOf(sDeviceDictionaryFilePath));
        if (ReadRecords(ParseJson(text)).empty()) return false;
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
        return false;
    }
    if (text.size() > kLargestWithoutBackup) {
        FileSystem::ReplaceOwnFile(PathOf(sDeviceDictionaryBackupFilePath), text);
    }
    return true;
}

}  // namespace CameraListFile
