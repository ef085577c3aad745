/*
 * Drives the single-camera page with mouse, wheel and key input and checks both what the page
 * shows and which requests reach a simulated device. The fixture serves a red picture over RTSP,
 * gives the device 20 presets and opens the page on that camera, so a test body starts with a live
 * picture. Tests that read the device's requests clear its record just before the action under
 * test, so that what it holds afterwards came from that action.
 */
#include <gtest/gtest.h>
#include <QTest>

#include "Watching.h"
#include "controls/AppWindow.h"
#include "pages/single/DisplayPage.h"
#include "support/ExpectedReports.h"
#include "support/RtspServer.h"
#include "support/SetUpCamera.h"

namespace {

/// An ONVIF camera with a head, shown on the single-camera page.
class PageControls : public testing::Test {
protected:
    void SetUp() override {
        StayWindowed();
        device.SetState("ptz/presets", Presets(20));
        const auto camera = SetUpCamera(device, "Gate");
        ListCameras({camera});
        app.Open(PageId::Display, camera);
        ASSERT_TRUE(Shows(app, "red"));
    }

    static nlohmann::ordered_json Presets(int iCount) {
        // The order of insertion is kept. A sorted object would run 1, 10, 11, and the third
        // preset would be 11 instead of 3.
        auto presets = nlohmann::ordered_json::object();
        for (int i = 1; i <= iCount; ++i) {
            presets[std::to_string(i)] = {{"name", "Spot " + std::to_string(i)},
                                          {"position", {{"pan", 0}, {"tilt", 0}, {"zoom", 0}}}};
        }
        return presets;
    }
    [[nodiscard]] bool BarsHidden() {
        return WaitFor([&] { return !app.IsShown("spPrimaryCommands"); });
    }
    // Maps the local rectangle to the scene, so digital zoom and pan show in the result as a
    // larger width and a shifted centre.
    QRectF Picture() {
        auto* video = app.Find("gridVideo");
        return video->mapRectToScene(video->boundingRect());
    }

    // Members are built in this order and destroyed in reverse: the device needs the stream's
    // address, and the app goes before the servers it talks to. The expected reports outlive all
    // three.
    const ExpectedReports counts{{"Positive experience: "}};
    const RtspServer stream{nlohmann::json{{"color", "red"}}};
    SimulatedDevice device{{{"stream_uri", stream.Url().toString().toStdString()}}};
    AppDriver app;
};

TEST_F(PageControls, APresetTappedWhileTheBarsAreHiddenIsVisitedAtOnce) {
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        Command(app, "btPresets");
        ASSERT_TRUE(app.IsShown("listBoxPresets"));
        app.Screenshot(QString("presets-%1").arg(size.width()));
        ASSERT_TRUE(BarsHidden());
        EXPECT_TRUE(app.IsShown("listBoxPresets"));  // the list keeps the controls up

        // The press is the hand's first move after the rest: no hover comes before it.
        device.ClearRequests();
        // Rows count from 0 and tokens from 1, so preset2 is the row of Spot 3 with token 3.
        auto* preset = app.Find("preset2/btPresetSelected");
        const QPoint centre = app.Reach(preset);
        QTest::mouseClick(&app.Window(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(device.WaitForRequest("GotoPreset")) << size.width();
        EXPECT_EQ(device.Requests("GotoPreset").at(0).Argument("PresetToken"), "3");
        EXPECT_TRUE(app.IsShown("spPrimaryCommands"));
    }
}

TEST_F(PageControls, APresetIsAddedFromTheHeaderOfTheClosedList) {
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        Command(app, "btAddPreset");
        EXPECT_EQ(app.TakeMessage(), "Please enter a unique name.");
        EXPECT_TRUE(app.IsShown("listBoxPresets"));
        app.Screenshot(QString("presets-header-open-%1").arg(size.width()));
        app.Click("btPresetsClose");
        ASSERT_TRUE(WaitFor([&] { return !app.IsShown("listBoxPresets"); }));
        EXPECT_TRUE(app.IsShown("tbNewPresetName"));
        app.Screenshot(QString("presets-header-closed-%1").arg(size.width()));
    }
    // The loop leaves the list closed, so the preset is added from the header alone, and adding it
    // must not open the list.
    device.ClearRequests();
    Command(app, "tbNewPresetName");
    app.Type("tbNewPresetName", "Porch");
    app.Click("btAddPreset");
    EXPECT_EQ(app.TakeMessage(), "Setting new preset Porch has been completed");
    EXPECT_EQ(device.Requests("SetPreset").at(0).Argument("PresetName"), "Porch");
    EXPECT_FALSE(app.IsShown("listBoxPresets"));
}

TEST_F(PageControls, EscapeOnASheetOverTheFullScreenClosesOnlyTheSheet) {
    AppWindow& window = app.GetShell().Window();
    window.SetFullScreen(true);
    ASSERT_TRUE(WaitFor([&] { return window.IsFullScreen(); }));
    // Both sheets are tried with the focus as it comes and with it moved back to the video, four
    // rounds in all. Nothing in the loop sets full screen again, so it has to survive every
    // Escape.
    for (const bool bBeforeItsFocus : {false, true}) {
        for (const QString sSheet : {"gridCustomCommands", "ucTextForEmail"}) {
            SCOPED_TRACE(sSheet.toStdString() + (bBeforeItsFocus ? ", before it has the keyboard" : ""));
            Command(app, sSheet == "ucTextForEmail" ? "abbEmailLog" : "btCustomCommands");
            ASSERT_TRUE(WaitFor([&] { return app.IsShown(sSheet); }));
            if (bBeforeItsFocus) app.Find("ucdv")->forceActiveFocus();
            app.Key(Qt::Key_Escape);
            EXPECT_TRUE(WaitFor([&] { return !app.IsShown(sSheet); }));
            EXPECT_TRUE(window.IsFullScreen());
        }
    }
    // With the focus in a box of the view, Escape still leaves full screen.
    Command(app, "tbNewPresetName");
    app.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !window.IsFullScreen(); }));
}

TEST_F(PageControls, TurningDigitalPTZOffGivesTheWholePictureBackToTheCamerasZoom) {
    const QRectF window(QPointF(), app.Window().size());
    Command(app, "abtbDigitalPTZ");
    app.Wheel(window.center().toPoint(), 3);
    app.Click("ucdv");
    app.Key(Qt::Key_Left);
    // Without a picture that is both zoomed and shifted, the comparison after switching off would
    // pass with nothing to undo.
    ASSERT_GT(Picture().width(), window.width());
    ASSERT_NE(Picture().center(), window.center());

    Command(app, "abtbDigitalPTZ");
    EXPECT_EQ(Picture(), window);
    device.ClearRequests();
    app.Wheel(window.center().toPoint(), 1);
    EXPECT_TRUE(WaitFor(
        [&] { return !device.Requests("ContinuousMove").empty() || !device.Requests("RelativeMove").empty(); }));
    EXPECT_EQ(Picture(), window);
}

}  // namespace
