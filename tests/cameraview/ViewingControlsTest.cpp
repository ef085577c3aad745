/*
 * Drives one camera view, or a wall of them, by pointer and keys while local servers send the
 * streams. Each test shows a camera and waits for a live picture before it works the controls, as
 * there is nothing to pause or stretch until then. Results are read in several places: the view's
 * state, the host page's record of saved stream settings and calls, and the items on the screen.
 */
#include <QQuickWindow>
#include <QTest>

#include "ViewDriver.h"
#include "cameras/list/ListFiles.h"
#include "playback/MediaPlayer.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"

namespace {

TEST(ViewingControls, TheStreamRecordDecidesOnSoundAndTheVolumeIsKept) {
    const Loudspeaker loudspeaker;
    // The stream needs a sound track here, since the test later measures the tone that comes out.
    RtspServer server(nlohmann::json{{"audio", "pcmu"}});
    const auto camera = CameraAt(server.Url());
    camera->fAudioVolume = 0.5f;
    ViewDriver ui;
    // The reference belongs to the view of the present page. After `Reopen` the page has new
    // views, so the last check asks `ui.View()` again instead of using it.
    const ViewState& state = *ui.View().State();

    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());
    EXPECT_TRUE(state.mpeAudio->IsMuted());
    EXPECT_TRUE(ui.Host().saved.empty());

    ui.ClickControl("abbAudio");
    EXPECT_EQ(state.mpeAudio->Volume(), 1);
    EXPECT_FALSE(ui.Host().saved.at(0).bMuted);
    EXPECT_TRUE(ui.IsShown("borderRoot"));
    // The tone of the stream is expected at 440 Hz, and a measurement between 340 and 540 passes.
    // It needs a wait, as sound reaches the loudspeaker some time after the click.
    EXPECT_TRUE(WaitFor([&] { return std::abs(loudspeaker.Hertz() - 440) < 100; }));

    // Muted, then the slider taken low: the sound comes on at that volume, not at the full one, while the hand is
    // still down and after a key.
    ui.ClickControl("abbAudio");
    EXPECT_EQ(state.mpeAudio->Volume(), 0);
    auto* slider = ui.Find("cell0/sliderVolume");
    // Turns a share of the slider's track into a point of the window. The padding is left out of
    // the track: with a padding of 6 and an available width of 100, a share of 0.2 lies at x = 26.
    const auto at = [&](double dShare) {
        const double dX =
            slider->property("leftPadding").toDouble() + dShare * slider->property("availableWidth").toDouble();
        return slider->mapToScene({dX, slider->height() / 2}).toPoint();
    };
    ui.MoveTo(at(0.2));
    // Pressed without a release, so that the next checks see the volume while the button is held.
    // `ui.Release()` further down ends the drag.
    QTest::mousePress(&ui.Window(), Qt::LeftButton, {}, at(0.2));
    RunFor(100ms);
    EXPECT_FALSE(state.mpeAudio->IsMuted());
    EXPECT_NEAR(state.mpeAudio->Volume(), 0.2, 0.06);
    EXPECT_FALSE(ui.Host().saved.back().bMuted);
    // Dragging to the very start mutes. The key then moves the slider, which still has the focus,
    // one step up from 0 to 0.05, and that alone must bring the sound back.
    ui.MoveTo(at(0));
    ui.Release();
    EXPECT_TRUE(state.mpeAudio->IsMuted());
    ui.Key(Qt::Key_Right);
    EXPECT_FALSE(state.mpeAudio->IsMuted());
    EXPECT_NEAR(state.mpeAudio->Volume(), 0.05, 0.01);

    ui.ClickControl("sliderVolume");
    const double dVolume = state.mpeAudio->Volume();
    // The click lands near the middle of the slider, but not on an exact value, so the volume
    // reached is remembered and compared from here on.
    EXPECT_NEAR(dVolume, 0.5, 0.2);
    ui.ClickControl("btRefresh");
    ASSERT_TRUE(ui.WaitForPicture());
    EXPECT_EQ(state.mpeAudio->Volume(), dVolume);
    ui.Screenshot("single");

    ui.Reopen();
    // The settings are written in the background after the page is left, so the file may be read
    // only when that work is done.
    Await(PendingWork::AllDoneAsync());
    // The record holds a float and the player's volume is kept here as a double, hence a
    // comparison that allows for float rounding.
    EXPECT_FLOAT_EQ(CamerasIn(DataFile()).Find(camera->gID)->fAudioVolume, dVolume);
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());
    EXPECT_EQ(ui.View().State()->mpeAudio->Volume(), dVolume);
}

TEST(ViewingControls, PauseHoldsThePicture) {
    RtspServer rtsp;
    MjpegServer mjpeg;
    ViewDriver ui;
    // `CameraAt` picks the camera type by the scheme of the address, so the same steps run once
    // for RTSP and once for MJPEG.
    for (const QUrl& address : {rtsp.Url(), mjpeg.Url()}) {
        ui.Show(CameraAt(address));
        ASSERT_TRUE(ui.WaitForPicture());
        const auto canvas = ui.View().State()->img;
        ui.ClickControl("btPausePlay");
        // The button names what the next click will do, so it reads "Play" while the picture is
        // held.
        EXPECT_EQ(ui.Text("btPausePlay"), "Play");
        const auto iPaused = canvas->PresentedCount();
        RunFor(500ms);
        // Up to two more pictures may be presented after the click, such as ones already on their
        // way. A stream that ran on at 10 pictures a second would add five in this time.
        EXPECT_LE(canvas->PresentedCount(), iPaused + 2);
        ui.ClickControl("btPausePlay");
        EXPECT_TRUE(WaitFor([&] { return canvas->PresentedCount() > iPaused + 10; }));
    }
}

TEST(ViewingControls, StretchGoesRoundAndIsStored) {
    MjpegServer server;
    const auto camera = CameraAt(server.Url());
    ViewDriver ui;
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture("red"));
    // Four clicks make one full round. Each must reach three places: the stream settings handed to
    // the host, the camera object itself and the item that draws the video.
    for (const Stretch stretch : {Stretch::None, Stretch::Uniform, Stretch::UniformToFill, Stretch::Fill}) {
        ui.ClickControl("buttonStretch");
        EXPECT_EQ(ui.Host().saved.back().stretch, stretch);
        EXPECT_EQ(camera->stretch, stretch);
        EXPECT_EQ(ui.Find("gridVideo")->property("stretch").value<Stretch>(), stretch);
    }
}

TEST(ViewingControls, VideoInformationDescribesTheStream) {
    RtspServer server;
    ViewDriver ui;
    ui.Resize(640, 480);
    ui.Show(CameraAt(server.Url()));
    ui.View().SetMemoryStatus("Memory usage (MB): 12");
    ui.View().SetShowVideoInfo(true);
    // Checked with no wait in between, as the text gives way to the stream's details once they are
    // known.
    EXPECT_EQ(ui.Text("gridVideoInfo"), "Retrieving video information...");
    ASSERT_TRUE(ui.WaitForText("Resolution: 320x240"));
    EXPECT_TRUE(ui.Text("gridVideoInfo").startsWith("NVT Name: Yard\r\nType: RTSP\r\n"));
    EXPECT_TRUE(ui.Text("gridVideoInfo").endsWith("\r\nMemory usage (MB): 12"));
    ui.Hover();
    ui.Screenshot("information");
}

TEST(ViewingControls, OnAWallOnlyTheCellUnderThePointerHasControls) {
    MjpegServer server(nlohmann::json{{"colour", "#3050a0"}, {"fps", 5}});
    ViewDriver ui(6);
    const auto inactive = CameraAt(server.Url(), "Attic");
    inactive->bActive = false;
    // All 36 cells are first set up without a camera. The second row, cells 6 to 11, then gets
    // live streams, and cells 12 and 13 get one camera that cannot be reached and one that is
    // switched off.
    for (int i = 0; i < 36; ++i) ui.Show(StreamInfo{}, i);
    for (int i = 6; i < 12; ++i) ui.Show(CameraAt(server.Url()), {}, i);
    ui.Show(CameraAt(QUrl("rtsp://127.0.0.1:9/"), "A camera with a rather long name that is off"), {}, 12);
    ui.Show(inactive, {}, 13);
    ASSERT_TRUE(ui.WaitForPicture("blue", 8));
    EXPECT_FALSE(ui.IsShown("gridOverlay"));

    // The pointer passes over cell 7 first, so the wait below also proves that a cell gives up its
    // controls when the pointer moves on.
    ui.Hover(7);
    ui.Hover(8);
    ASSERT_TRUE(WaitFor([&] { return ui.FindAll("gridOverlay").size() == 1 && ui.IsShown("cell8/gridOverlay"); }));
    ui.Screenshot("wall");
    ui.ClickControl("abbFullScreen", 8);
    QTest::mouseDClick(&ui.Window(), Qt::LeftButton, {}, ui.Find("cell8")->mapToScene({9, 9}).toPoint());
    // Cell 8 of a wall six wide is row 1, column 2, as 8 = 1 * 6 + 2. The button enters and the
    // double click leaves, and each tells the host first about the cell and then about the window.
    EXPECT_EQ(ui.Host().calls, QStringList({"alone 1,2 1", "full screen 1", "alone 1,2 0", "full screen 0"}));

    ui.Click("cell20", Qt::RightButton);
    EXPECT_EQ(ui.Host().iSelected, 20);

    ui.Resize(640, 480);
    // At this size a cell is only about 106 by 80 pixels, and its sound button is reached through
    // `btMore`. It is then clicked by its bare name, not by a path under the cell.
    ui.ClickControl("btMore", 11);
    ui.Click("abbAudio");
    EXPECT_FALSE(ui.View(11).si()->bMuted);
    ui.Screenshot("wall-small");
    ui.Key(Qt::Key_Escape);
    // The pictures go on changing under a pointer that rests.
    ui.Hover(9);
    // New pictures beneath a resting pointer must not count as movement, or the controls would
    // stay up for as long as the stream runs.
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("gridOverlay"); }));
}

}  // namespace
