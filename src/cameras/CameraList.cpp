/*
 * Keeps one camera list in memory and moves it between a list file, its backup and the callers.
 * Loading, saving and backing up each take the same lock, so they run one after another, while
 * file access, parsing and serializing go to worker threads. A load tries the main file, then the
 * backup. A save replaces the contents in memory first, writes them merged against the state last
 * stored, and then starts a delayed backup.
 */
#include "cameras/CameraList.h"

#include "cameras/CredentialRefusals.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/list/CameraListFile.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "platform/logins/LogInRefusals.h"

using CameraListFile::sDeviceDictionaryBackupFilePath;
using CameraListFile::sDeviceDictionaryFilePath;

namespace IPCameraUtility {
namespace {

struct Store {
    // The pointer is const because callers keep it: loads, saves and resets change the contents in
    // place, so a pointer handed out earlier still shows the current list.
    const std::shared_ptr<DeviceDictionary> dictDeviceCache = std::make_shared<DeviceDictionary>();
    /// Whether a load or a save has filled the cache.
    bool bCached = false;

    /// Held during all work on the files, and for `lastStored`.
    AsyncLock alDeviceDctionary;
    /// The cameras as this process last loaded or saved them.
    StoredCameras lastStored;
};

Store& TheStore() {
    static Store store;
    return store;
}

/// Nothing when the file is missing, empty or unreadable.
Task<std::optional<CameraListFile::Contents>> ReadDictDataFromFileAsync(QString sDictFileName) {
    try {
        if (!co_await Utility::DoesFileExistAsync(Folders::Local(), sDictFileName)) co_return std::nullopt;

        const auto read = [&] { return FileSystem::ReadOwnFile(CameraListFile::PathOf(sDictFileName)); };
        const auto text = co_await Utility::RepeatTryAsync([&] { return RunOnWorker(read); },
                                                           {.sStatementName = "File.OpenRead",
                                                            .atExcludedExceptions = {ErrorKind::IO, ErrorKind::Denied},
                                                            .sCaller = "ReadDictDataFromFileAsync"});
        if (!text) {
            PCLUtility::AddLog("stream is null in ReadDictDataFromFileAsync for file: " + sDictFileName);
        } else if (!text->isEmpty()) {
            // Awaited inside the try, so that an exception from parsing is caught below and ends
            // as no contents, which sends the load on to the backup.
            co_return co_await RunOnWorker([&] { return CameraListFile::Parse(*text); });
        }
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception from ReadDictDataFromFile():",
                                       {ErrorKind::Denied, ErrorKind::InvalidData, ErrorKind::NotFound});
    }
    co_return std::nullopt;
}

Task<> LoadAsync(Store& store) {
    const auto lock = co_await store.alDeviceDctionary.LockAsync();
    // Two first callers can both find the cache unfilled. The second waits for the lock and then
    // leaves here instead of reading the files again.
    if (store.bCached) co_return;

    auto contents = co_await ReadDictDataFromFileAsync(sDeviceDictionaryFilePath);
    if (!contents) {
        contents = co_await ReadDictDataFromFileAsync(sDeviceDictionaryBackupFilePath);
        if (contents) Utility::LogMessageJsonAsync("Backup data is used.");
    }
    // A save that began meanwhile has set the list already.
    if (contents && !store.bCached) {
        *store.dictDeviceCache = std::move(contents->cameras);
        store.lastStored = std::move(contents->stored);
    }
    // Set even when neither file gave contents: the empty list then counts as loaded, and later
    // calls do not go back to the files.
    store.bCached = true;
}

/// Tells the count of refused log-ins which accounts the list holds: those of no camera go from its file in time.
void TellHeldAccounts(const DeviceDictionary& cameras) {
    QList<QByteArray> accounts;
    for (const auto& camera : cameras) {
        for (const auto& login : CredentialRefusals::LogInsOf(*camera)) {
            // Log-ins are listed by service, so one host asked on ports 80 and 554 gives two
            // log-ins with the same account, which is added once.
            if (!accounts.contains(login.account)) accounts.append(login.account);
        }
    }
    LogInRefusals::Holds(accounts);
}

Task<> BackupDataAsync() {
    const PendingWork pending;
    co_await Delay(100ms);
    // Taken after the delay, so that the wait blocks no other save, and held during the copy, so
    // that no save writes the list file meanwhile.
    const auto lock = co_await TheStore().alDeviceDctionary.LockAsync();
    const auto backUp = [] {
        if (!CameraListFile::Backup()) {
            PCLUtility::AddLog(QString("Unable to read device list from: ") + sDeviceDictionaryFilePath);
        }
    };
    co_await Utility::RepeatTryActionAsync(
        [&] { return RunOnWorker(backUp); },
        {.sStatementName = "File.Copy()", .atExcludedExceptions = {ErrorKind::Busy}, .sCaller = "BackupDataAsync"});
}

/// Null when the file was written, else why it was not.
Task<QString> WriteAsync(Store& store) {
    const auto lock = co_await store.alDeviceDctionary.LockAsync();
    // Copied on this thread, where nothing can change the records meanwhile; a worker turns the copies into text.
    DeviceDictionary::Records records;
    records.reserve(store.dictDeviceCache->size());
    for (const auto& camera : *store.dictDeviceCache) {
        auto copy = std::make_shared<NVTInfo>(*camera);
        // Copying the record copies just the pointer to its device. Without a device of its own,
        // the copy would share one that the UI thread may change while the worker reads it.
        if (copy->onvifDevice) copy->onvifDevice = std::make_shared<ONVIFDevice>(*copy->onvifDevice);
        records.push_back(std::move(copy));
    }
    QString sReason;
    const auto save = [&] {
        try {
            DeviceDictionary copies;
            copies.AddNew(records);
            // The last stored state is the base for the merge. It is replaced after Save returns,
            // so a try that throws leaves the old base for the next one.
            store.lastStored = CameraListFile::Save(store.lastStored, CameraListFile::Capture(copies));
        } catch (const std::exception& ex) {
            sReason = MessageOf(ex);
            // Thrown on so that the repeating helper sees the failure; the reason kept is that of
            // the latest failed try.
            throw;
        }
    };
    using enum ErrorKind;
    const bool bSaved = co_await Utility::RepeatTryActionAsync(
        [&] { return RunOnWorker(save); }, {.sStatementName = "sfDeviceDctionary.OpenStreamForWriteAsync",
                                            .atExcludedExceptions = {Busy, Denied, NotFound, DiskFull, IO},
                                            .iTrialCountMax = 6,
                                            .sCaller = "SaveDictDeviceAsync"});
    if (!bSaved) PCLUtility::AddLog("stream is null in SaveDictDeviceAsync()");
    // The flag decides, not the text: after one failed try and then a good one, sReason still
    // holds the first message, yet null is returned.
    co_return bSaved ? QString() : sReason;
}

}  // namespace

Task<std::shared_ptr<DeviceDictionary>> GetDeviceDictionary() {
    Store& store = TheStore();
    try {
        if (!store.bCached) {
            co_await LoadAsync(store);
            TellHeldAccounts(*store.dictDeviceCache);
        }
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in GetDeviceDictionary():", ex);
    }
    co_return std::shared_ptr(store.dictDeviceCache);
}

// Takes no lock, although a save's worker may be setting lastStored; hence the rule that no save
// may be under way.
void ForgetDeviceDictionary() {
    Store& store = TheStore();
    store.dictDeviceCache->Clear();
    store.bCached = false;
    store.lastStored = {};
}

Task<> SaveDictDeviceAsync(std::shared_ptr<DeviceDictionary> dictDevice) {
    co_await TrySaveDictDeviceAsync(std::move(dictDevice));
}

Task<QString> TrySaveDictDeviceAsync(std::shared_ptr<DeviceDictionary> dictDevice) {
    const PendingWork pending;
    Store& store = TheStore();
    try {
        if (!dictDevice) throw Error(ErrorKind::InvalidArgument, "There is no camera list to save.");
        *store.dictDeviceCache = *dictDevice;
        // Set before the first wait in this function, so a load still reading the file finds it
        // and keeps its hands off the newer list.
        store.bCached = true;
        // Null, not empty, means success: a failure whose message is an empty but non-null text
        // still returns here, before the accounts are told and the backup is started.
        if (const auto sReason = co_await WriteAsync(store); !sReason.isNull()) co_return sReason;
        TellHeldAccounts(*store.dictDeviceCache);
        // Started after a successful write and not awaited: the caller gets its result without the
        // delay, and a failed write leaves the earlier backup in place.
        Detach(BackupDataAsync(), QString("Exception from backing up file:") + sDeviceDictionaryFilePath);
        co_return QString();
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Error in serializing to DictDevice.xml: ", ex);
        co_return MessageOf(ex);
    }
}

}  // namespace IPCameraUtility
