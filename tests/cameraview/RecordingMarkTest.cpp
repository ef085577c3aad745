#include <gtest/gtest.h>

#include "ViewDriver.h"
#include "cameras/snapshots/Snapshot.h"
#include "core/Settings.h"
#include "driver/Recordings.h"
#include "support/ExpectedReports.h"
#include "support/RtspServer.h"

namespace {

TEST(RecordingMark, OneCellsRecordingIsNeitherJoinedNorClearedByAnother) {
    const ExpectedReports counts({"Positive experience: "});
    RtspServer server;
    ViewDriver ui(2);
    ui.Show(CameraAt(server.Url(), "first"));
    ASSERT_TRUE(ui.WaitForPicture());
    ui.View().StartRecording();
    ui.View().StartRecording();
    ASSERT_TRUE(WaitFor(IsMarkedAsRecording));

    ui.Show(CameraAt(server.Url(), "second"), {}, 1);
    ASSERT_TRUE(ui.WaitForPicture({}, 1));
    RunFor(4500ms);
    Await(ui.View(1).StopRecordingAsync());
    EXPECT_TRUE(IsMarkedAsRecording());

    // A stop during a refresh is final.
    ui.View().btRefresh_Click();
    Await(ui.View().StopRecordingAsync());
    EXPECT_FALSE(IsMarkedAsRecording());
    ASSERT_TRUE(WaitFor([&] { return server.Count("PLAY") == 3; }));
    RunFor(1500ms);
    EXPECT_TRUE(WaitForFinishedRecordings(1));
}

TEST(Recording, LeavesNoThumbnailForACameraEditedToTakeItsPicturesElsewhereBeforeItWasFinished) {
    RtspServer server({{"color", "blue"}, {"width", 640}, {"height", 360}});
    const auto camera = CameraAt(server.Url());
    ListCameras({camera});
    const auto listed = Await(IPCameraUtility::GetDeviceDictionary())->Find(camera->gID);
    ViewDriver ui;
    for (const bool bMoved : {true, false}) {
        SCOPED_TRACE(bMoved ? "moved" : "kept");
        listed->sAddress = server.Url().toString();
        ui.Show(listed);
        ASSERT_TRUE(ui.WaitForPicture("blue"));
        ui.View().StartRecording();
        ASSERT_TRUE(WaitFor(IsMarkedAsRecording));
        RunFor(2s);
        // Before the recording is finished, which a short one would be by the end of the stop.
        if (bMoved) listed->sAddress = "rtsp://127.0.0.1:9/elsewhere";  // as Save leaves the listed record
        Await(ui.View().StopRecordingAsync());
        ASSERT_TRUE(WaitForFinishedRecordings(bMoved ? 1 : 2));
        Await(PendingWork::AllDoneAsync());
        EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())).isEmpty(), bMoved);
    }
}

}  // namespace
