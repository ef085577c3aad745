#pragma once

#include <QDateTime>

#include "core/App.h"

/// Makes room for new recordings. Each call deletes at most one file: never one that a recording still uses, and none
/// in a fallback folder, where the user's own files lie. The calls block, and throw when listing or deleting fails.
namespace RecordingStorage {

/// Deletes the ".mp4" file that was created first.
void DeleteOldest(const StorageFolder& folder);

/// Deletes the oldest ".mp4" or ".wav" file if it was created more than `iDays` before `dtNow`. Zero days keep all.
void DeleteExpired(const StorageFolder& folder, int iDays, const QDateTime& dtNow = QDateTime::currentDateTimeUtc());

}  // namespace RecordingStorage
