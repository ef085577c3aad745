/*
 * Records from live RTSP streams and checks what stays behind when another cell, a refresh or an
 * edit of the camera comes between start and stop. The first test follows the recording mark, the
 * second the thumbnail made from the finished file.
 */
#include <gtest/gtest.h>

#include "ListedCamera.h"
#include "ViewDriver.h"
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
    // A second start must not add a recording: one finished file is expected at the end.
    ui.View().StartRecording();
    ASSERT_TRUE(WaitFor(IsMarkedAsRecording));

    ui.Show(CameraAt(server.Url(), "second"), {}, 1);
    ASSERT_TRUE(ui.WaitForPicture({}, 1));
    RunFor(4500ms);
    // This cell started nothing, so its stop must leave the first cell's mark alone.
    Await(ui.View(1).StopRecordingAsync());
    EXPECT_TRUE(IsMarkedAsRecording());

    // A stop during a refresh is final.
    ui.View().btRefresh_Click();
    Await(ui.View().StopRecordingAsync());
    EXPECT_FALSE(IsMarkedAsRecording());
    // One PLAY for each cell and one for the refreshed stream, which then gets time to show
    // whether it resumes recording.
    ASSERT_TRUE(WaitFor([&] { return server.Count("PLAY") == 3; }));
    RunFor(1500ms);
    EXPECT_TRUE(WaitForFinishedRecordings(1));
}

TEST(Recording, LeavesNoThumbnailForACameraEditedToTakeItsPicturesElsewhereBeforeItWasFinished) {
    const ListedCamera camera;
    ViewDriver ui;
    // Moved goes first, as a thumbnail from the kept round would fail its check.
    for (const bool bMoved : {true, false}) {
        SCOPED_TRACE(bMoved ? "moved" : "kept");
        ASSERT_TRUE(camera.ShowIn(ui));
        ui.View().StartRecording();
        ASSERT_TRUE(WaitFor(IsMarkedAsRecording));
        RunFor(2s);
        if (bMoved) camera.MoveElsewhere();  // before the end of the stop, by which a short recording is finished
        Await(ui.View().StopRecordingAsync());
        ASSERT_TRUE(WaitForFinishedRecordings(bMoved ? 1 : 2));
        // The thumbnail is made from the finished file, after the recording is told finished.
        if (bMoved) {
            EXPECT_FALSE(camera.HasThumbnail());
        } else {
            EXPECT_TRUE(WaitFor([&] { return camera.HasThumbnail(); }));
        }
    }
}

}  // namespace
