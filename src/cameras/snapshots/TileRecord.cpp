/*
 * Stores, reads and refreshes the record of one camera's picture. Saving protects a copy and
 * writes it as JSON; reading chooses the parser by the first character that is not blank, and an
 * XML record is saved again as JSON under the same file name before it is returned. Writing and
 * both ways of reading go through one list of members, which fixes the names in the files. A
 * refresh fetches from the record's address and either passes the picture on to the thumbnails or
 * returns its bytes.
 */
#include "cameras/JsonMembers.h"
#include "cameras/list/StoredSecrets.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "onvif/schema/XmlParser.h"
#include "platform/DataProtection.h"

namespace {

constexpr int kTileWidth = 310;

// These names are the JSON keys and the XML element names alike, so renaming one cuts it off from
// the files already stored. The record's type is left open so that the list serves both reading
// and writing.
void Members(auto& record, auto member) {
    member("sID", record.sID);
    member("sName", record.sName);
    member("sURL", record.sURL);
    member("sUserName", record.sUserName);
    member("sPassword", record.sPassword);
}

// Works on its own copy, so the protected texts never reach the caller's record. An empty password
// stays empty and is not protected.
QString Format(Snapshot record) {
    record.sURL = StoredSecrets::ProtectAddress(record.sURL);
    if (!record.sPassword.isEmpty()) record.sPassword = DataProtection::Protect(record.sPassword);
    Json json;
    Members(record, MemberWriter(json));
    return ToJsonText(json, 2);
}

Snapshot ReadJson(const QString& sText) {
    const Json json = ParseJson(sText);
    Snapshot record;
    Members(record, MemberReader(json));
    // The address and the password are the two members that `Format` protects; the others are
    // stored as plain text.
    record.sURL = StoredSecrets::OpenSecret(record.sURL);
    record.sPassword = StoredSecrets::OpenSecret(record.sPassword);
    return record;
}

/// The older form: a `Snapshot` element with a child for each member.
std::optional<Snapshot> ReadXml(const QString& sText) {
    const onvif::XmlElement root = onvif::ParseXml(sText);
    if (root.sName != "Snapshot") return std::nullopt;
    Snapshot record;
    Members(record, [&](const char* name, QString& sValue) {
        // A missing child leaves the member empty. The text is taken as it stands, with no secret
        // to open.
        if (const auto* child = root.Child(name)) sValue = child->sText;
    });
    return record;
}

Task<std::optional<Snapshot>> ConvertAsync(QString sXml, QString sFileName) {
    auto record = ReadXml(sXml);
    // Without an address there is nothing to refresh from, so the file is left as it is.
    if (!record || record->sURL.isEmpty()) {
        PCLUtility::AddLog((record ? "Null sURL from snapshot file: " : "Failed to deserialize snapshot from file: ") +
                           sFileName);
        co_return std::nullopt;
    }
    // A failed save is reported in there and not thrown, so the record is still returned.
    co_await record->SaveAsync(sFileName);
    Utility::LogMessageJsonAsync("Converted a snapshot file to JSON format.");
    co_return std::move(record);
}

// Not a coroutine: a malformed address throws at the call itself, and the fetch receives its own
// copies, so the reference need not outlive the call.
Task<QByteArray> FetchAsync(const Snapshot& record) {
    return Snapshot::GetSnapshotDataAsync(ParseSnapshotAddress(record.sURL), record.sUserName, record.sPassword, false);
}

}  // namespace

Task<> Snapshot::SaveAsync(QString sFileName) const {
    const PendingWork pending;
    try {
        // The worker gets a copy of the record, and nothing of this object is used after the
        // suspension.
        const QString sText = co_await RunOnWorker([record = *this] { return Format(record); });
        co_await Utility::WriteAllTextAsync(Folders::Local(), sFileName, sText);
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception in Save():", {ErrorKind::Denied, ErrorKind::DiskFull});
    }
}

Task<std::optional<Snapshot>> Snapshot::GetSnapshotAsync(QString sFileName) {
    try {
        const auto content = co_await Utility::ReadAllTextAsync(Folders::Local(), sFileName);
        if (!content) co_return std::nullopt;
        // Trimmed so that leading blanks or line breaks do not hide the character that tells the
        // form. An empty file matches neither form and is logged as unknown.
        const QString sText = content->trimmed();
        if (sText.startsWith('{')) co_return ReadJson(sText);
        // Awaited here and not just passed on, so that a parser's exception is caught below.
        if (sText.startsWith('<')) co_return co_await ConvertAsync(sText, sFileName);
        Utility::LogMessageJsonAsync("Unknown format in snapshot file: " + sFileName);
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception in GetSnapshotAsync():", {ErrorKind::Denied});
    }
    co_return std::nullopt;
}

Task<> Snapshot::DeleteSnapshotFileAsync(QString sFileName) {
    try {
        co_await RunOnWorker([&] { FileSystem::RemoveFile(FileSystem::Child(Folders::Local(), sFileName)); });
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in DeleteSnapshotFileAsync:", ex);
    }
}

Task<bool> Snapshot::UpdateSnapshot() const {
    if (sURL.isEmpty()) {
        PCLUtility::AddLog("sURL is null for Snapshot.");
        co_return false;
    }
    const Snapshot record = *this;  // the task may outlive this object
    const QByteArray picture = co_await FetchAsync(record);
    if (picture.isEmpty()) co_return false;
    co_await SaveSnapShot(picture, kTileWidth, record.sID);
    // True means that a picture was fetched. Whether it was stored stays open, since
    // `SaveSnapShot` may drop it or report a failure of its own.
    co_return true;
}

// Here a malformed address is logged and gives empty bytes, whereas `UpdateSnapshot` lets it
// throw.
Task<QByteArray> Snapshot::GetSnapshotDataAsync(QString sFileName) {
    try {
        if (const auto record = co_await GetSnapshotAsync(sFileName)) co_return co_await FetchAsync(*record);
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in GetSnapshotDataAsync(string sFileName):", ex);
    }
    co_return {};
}
