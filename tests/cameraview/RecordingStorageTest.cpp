/*
 * Checks, on real files in the media folder, how recordings are named and which of them the
 * clean-up deletes, and how elapsed time is written. The clean-up takes the current time as an
 * argument, so files made a moment ago can be judged as if a day had passed.
 */
#include <gtest/gtest.h>

#include "cameraview/recording/RecordingFiles.h"
#include "cameraview/recording/RecordingStorage.h"
#include "cameraview/recording/RecordingWatchDog.h"
#include "driver/Recordings.h"
#include "platform/FileSystem.h"

namespace {

TEST(RecordingFiles, NeverTakeANameOfAnotherRecording) {
    const StorageFolder folder{MediaFolder().path()};
    const QString sStem = MediaFileStem("Gate:1", QDateTime({2021, 3, 4}, {5, 6, 7}));
    const QString sBase = folder.sPath + "/Gate_1 2021-03-04 050607";

    EXPECT_EQ(RecordingFiles::Create(folder, sStem)->sfFMP4, sBase + "_backup.mp4");
    // One file of any kind takes the whole number: this one rules out 2 for the backup and the
    // regular name alike, so both get 3.
    FileSystem::CreateFile(sBase + " (2)_with_audio.mp4");
    const auto third = RecordingFiles::Create(folder, sStem);
    EXPECT_EQ(third->sfFMP4, sBase + "_backup (3).mp4");
    EXPECT_EQ(third->sfMP4Regular, sBase + " (3).mp4");
}

TEST(RecordingStorage, DeletesOneOldRecordingAtATimeButNoneInUseAndNoneOfTheUsers) {
    const QDir videos = MediaFolder();
    const StorageFolder folder{videos.path()};
    // While this object lives, a.mp4 counts as in use; it is the oldest file, yet the first to go
    // is d.wav.
    auto finishing = RecordingFiles::Create(folder, "a");
    FileSystem::Rename(finishing->sfFMP4, finishing->sfMP4Regular);
    for (const char* sName : {"b_backup.mp4", "c.txt", "d.wav", "e.mp4"}) {
        RunFor(20ms);  // for distinct creation times
        FileSystem::CreateFile(videos.filePath(sName));
    }
    const auto left = [&] { return videos.entryList(QDir::Files, QDir::Name).join(' '); };
    const auto inHours = [](int iHours) { return QDateTime::currentDateTimeUtc().addSecs(iHours * 3600); };

    // None of these four calls may delete: a limit of 0 days expires nothing, 22 hours are short
    // of one day, and a folder flagged true is left alone.
    RecordingStorage::DeleteExpired(folder, 0, inHours(1000));
    RecordingStorage::DeleteExpired(folder, 1, inHours(22));
    RecordingStorage::DeleteExpired({folder.sPath, true}, 1, inHours(26));
    RecordingStorage::DeleteOldest({folder.sPath, true});
    EXPECT_EQ(left(), "a.mp4 b_backup.mp4 c.txt d.wav e.mp4");

    RecordingStorage::DeleteExpired(folder, 1, inHours(26));
    EXPECT_EQ(left(), "a.mp4 b_backup.mp4 c.txt e.mp4");
    // The first round takes e.mp4; the other two find nothing more they may delete.
    for (int i = 0; i < 3; ++i) RecordingStorage::DeleteExpired(folder, 1, inHours(26));
    EXPECT_EQ(left(), "a.mp4 b_backup.mp4 c.txt");

    finishing.reset();
    RecordingStorage::DeleteOldest(folder);
    EXPECT_EQ(left(), "b_backup.mp4 c.txt");
}

TEST(RecordingWatchDog, CountsHoursAsMinutes) {
    // 3900 ms count as 3 seconds: the fraction is cut off, not rounded.
    EXPECT_EQ(RecordingWatchDog::ElapsedText(1h + 5min + 3900ms), "65:03");
}

}  // namespace
