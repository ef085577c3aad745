#pragma once

// What the app under test has recorded.

#include <QDir>

#include "core/App.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "support/Wait.h"

inline const QString kRecordingStarted = "Recording started successfully.";

/// Waits until this process has begun that many files.
[[nodiscard]] inline bool WaitForRecordingStarts(int iCount) {
    return WaitFor([&] { return PCLUtility::GetLog().count(kRecordingStarted) >= iCount; });
}

/// Whether the next run would resume.
inline bool IsMarkedAsRecording() {
    return Utility::GetOrSetDefaultSettingValue(Settings::sRecordingKey);
}

inline QDir MediaFolder(const QString& sName = App::VIDEO_FOLDER_NAME) {
    return Await(App::GetStorageFolderBySubFolderName({}, sName)).value().sPath;
}

/// The paths of the files in the recordings' folder that match, in the order of their names.
inline QStringList Recordings(const QString& sPattern = "*") {
    const QDir folder = MediaFolder();
    QStringList paths;
    for (const QString& sName : folder.entryList({sPattern}, QDir::Files, QDir::Name)) paths << folder.filePath(sName);
    return paths;
}

/// Waits until there are that many files, and no recording is running or being finished.
[[nodiscard]] inline bool WaitForFinishedRecordings(int iFiles) {
    const QDir folder = MediaFolder();
    const auto count = [&](const QString& sPattern) { return folder.entryList({sPattern}, QDir::Files).size(); };
    if (!WaitFor([&] { return count("*") >= iFiles && count("*_backup*") == 0; })) return false;
    Await(PendingWork::AllDoneAsync());
    return count("*") == iFiles;
}
