/*
 * Tests the media profile editor and the video encoder editor against a simulated device. Open
 * hands the page an outdated profile, Shows waits until the page has loaded what the device
 * reports, and Changes lists the requests that were more than reads. The tests then compare the
 * pickers, the messages and the device's stored state after a choice or a save. Faults are set up
 * as refusals or as odd values in the device's state before the page opens or the save is clicked.
 */
#include <gtest/gtest.h>

#include "driver/AppDriver.h"
#include "pages/common/MediaProfileEditorParameters.h"
#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

namespace {

// The state path of the encoder that the outdated profile in Open() refers to.
const std::string kEncoder = "configurations/VideoEncoder/EncoderMain";

class Editors : public testing::Test {
protected:
    /// Opens an editor with a copy of the main profile that is out of date.
    void Open(PageId id) {
        onvif::Profile profile;
        profile.token = "main";
        profile.Name = "Main";
        auto& encoder = profile.VideoEncoderConfiguration.emplace();
        encoder.token = "EncoderMain";
        // The device reports 1920x1080 for this encoder, so an editor that trusted the copy it was
        // given would show the wrong resolution.
        encoder.Resolution = onvif::VideoResolution{.Width = 640, .Height = 360};
        app.Open(id, MediaProfileEditorParameters{camera, profile});
    }
    // The status has to be hidden as well, so a text that is right while the page is still loading
    // does not count yet.
    [[nodiscard]] bool Shows(const QString& sPicker, const QString& sText) {
        return WaitFor([&] { return app.Text(sPicker) == sText && !app.IsShown("tbStatus"); });
    }
    // The lookahead matches at the start of a name that does not begin with "Get": "GetProfile" is
    // dropped and "RemoveAudioEncoderConfiguration" stays.
    QStringList Changes() { return device.Operations().filter(QRegularExpression("^(?!Get)")); }

    // The order of these members matters: the camera is set up from the device, and the app,
    // declared last, is destroyed before both.
    SimulatedDevice device{{{"clock_offset", 3600}}};
    std::shared_ptr<NVTInfo> camera = SetUpCamera(device);
    AppDriver app;
};

TEST_F(Editors, LoadingChangesNothingAndEachChoiceSendsOneRequest) {
    // Leaves the profile without a video source, which the page has to show as an empty picker.
    device.SetState("profiles/main/VideoSource", nullptr);
    Open(PageId::MediaProfileEditor);
    ASSERT_TRUE(Shows("listPickerAudioEncoderConfigurations", "G.711 (G711)"));
    EXPECT_EQ(app.Text("listPickerVideoSourceConfigurations"), "");
    EXPECT_EQ(app.Text("listPickerVideoEncoderConfigurations"), "Main encoder (H264)");
    app.Screenshot("profile-editor");
    app.Resize(640, 480);
    app.Screenshot("profile-editor-small");
    // This pick must not count as a change: the list of changes is still empty after it.
    app.Pick("listPickerAudioDecoderConfigurations", "No audio decoder");
    EXPECT_EQ(Changes(), QStringList());

    app.Pick("listPickerAudioEncoderConfigurations", "No audio");
    // The profile is read once while loading and once more after each change, hence 2 here and 3
    // after the next choice. Waiting for it keeps the second choice from overtaking the first.
    ASSERT_TRUE(device.WaitForRequest("GetProfile", 2));
    EXPECT_TRUE(Shows("listPickerAudioEncoderConfigurations", "No audio"));
    app.Pick("listPickerVideoEncoderConfigurations", "JPEG encoder (JPEG)");
    ASSERT_TRUE(device.WaitForRequest("GetProfile", 3));
    // Exchanging the encoder takes a single Add request, with no Remove before it.
    EXPECT_EQ(Changes(), QStringList({"RemoveAudioEncoderConfiguration", "AddVideoEncoderConfiguration"}));
    EXPECT_EQ(device.State("profiles/main/VideoEncoder"), "EncoderJPEG");
    EXPECT_EQ(device.Complaints(), QStringList());
}

TEST_F(Editors, ARefusedChoiceIsToldAndTakenBack) {
    device.Refuse({"AddVideoEncoderConfiguration"});
    Open(PageId::MediaProfileEditor);
    ASSERT_TRUE(Shows("listPickerVideoEncoderConfigurations", "Main encoder (H264)"));
    app.Pick("listPickerVideoEncoderConfigurations", "Sub encoder (H264)");
    const auto sMessage = app.TakeMessage();
    // The \S asks for some text after the colon, so a message without the device's reason fails.
    EXPECT_TRUE(
        sMessage.contains(QRegularExpression(R"(^Changing video encoder configuration failed with error: \S)")));
    EXPECT_TRUE(Shows("listPickerVideoEncoderConfigurations", "Main encoder (H264)"));
}

TEST_F(Editors, AnUntouchedSaveSendsBackWhatTheDeviceReported) {
    // A slider would pull this value into its range; the comparison of the stored leaves below
    // shows that 7.5 is sent back as it came.
    device.SetState(kEncoder + "/Quality", 7.5);  // outside the range that the device offers
    Open(PageId::EditVideoEncoderConfiguration);
    ASSERT_TRUE(Shows("cbResolutions", "1920x1080"));
    EXPECT_EQ(app.Find("sliderFrameRate/slider")->property("value"), 25);
    app.Resize(640, 480);
    app.Screenshot("encoder-editor");

    // The device stores what it is sent as text, so both sides are compared as text.
    const auto leaves = [&] {
        // Flattening gives one entry for each path, with null for an empty object or array.
        auto flat = device.State(kEncoder).flatten();
        // Null leaves are dropped so that an absent value and an empty one compare as equal.
        // erase() returns the following entry, so the iterator advances once either way.
        for (auto it = flat.begin(); it != flat.end();) it = it->is_null() ? flat.erase(it) : std::next(it);
        // Without the quotation marks a number 25 and a stored text "25" look the same.
        return QString::fromStdString(flat.dump()).remove('"').toStdString();
    };
    const auto sBefore = leaves();
    app.Click("abbSave");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_EQ(Changes(), QStringList("SetVideoEncoderConfiguration"));
    EXPECT_EQ(leaves(), sBefore);
    EXPECT_EQ(device.Complaints(), QStringList());
}

TEST_F(Editors, ARefusedSaveKeepsThePageAndTheNextOneCarriesTheEdits) {
    // The device now uses another encoder than the copy in Open() names, so the token checked at
    // the end proves that the editor got the current one.
    device.SetState("profiles/main/VideoEncoder", "EncoderSub");
    device.SetState("configurations/VideoEncoder/EncoderSub/Encoding", "MPEG4");
    Open(PageId::MediaProfileEditor);
    ASSERT_TRUE(Shows("listPickerVideoEncoderConfigurations", "Sub encoder (MPEG4)"));
    app.Click("abbVideoEncoderConfigurationEdit");
    ASSERT_TRUE(Shows("cbResolutions", "640x360"));
    app.Pick("cbResolutions", "1280x720");
    // The slider needs the focus for the key to reach it. The limit of 16 in the saved request is
    // the value after this one press.
    app.Find("sliderFrameRate/slider")->forceActiveFocus();
    app.Key(Qt::Key_Right);

    // Refuses one save only; the second click below goes through with the same edits.
    device.Refuse({"SetVideoEncoderConfiguration", 1});
    app.Click("abbSave");
    EXPECT_TRUE(app.TakeMessage().startsWith("An error occurred in saving the video encoder configuration: "));
    app.Click("abbSave");
    ASSERT_TRUE(app.WaitForPage(PageId::MediaProfileEditor));
    // Index 1 is the second save, as the refused one is recorded at index 0.
    const auto saved = device.Requests("SetVideoEncoderConfiguration").at(1);
    EXPECT_EQ(saved.Argument("Configuration/@token"), "EncoderSub");
    EXPECT_EQ(saved.Argument("Configuration/Resolution/Width"), "1280");
    EXPECT_EQ(saved.Argument("Configuration/RateControl/FrameRateLimit"), "16");
    EXPECT_EQ(saved.Argument("ForcePersistence"), "true");
}

TEST_F(Editors, AnH265ConfigurationIsNeverSentBack) {
    const ExpectedReports unhandled({"Encoding:H265"});
    device.SetState(kEncoder + "/Encoding", "H265");
    Open(PageId::EditVideoEncoderConfiguration);
    EXPECT_EQ(app.TakeMessage(), "Unhandled encoding method:H265");
    // The same message comes on loading and again on saving, and the save ends there without a
    // request.
    app.Click("abbSave");
    EXPECT_EQ(app.TakeMessage(), "Unhandled encoding method:H265");
    EXPECT_EQ(Changes(), QStringList());
}

TEST_F(Editors, AFailedOptionsRequestIsToldAndLoadingGoesOnWithoutOptions) {
    const ExpectedReports reports({"Exception by GetVideoEncoderConfigurationOptionsAsync():"});
    device.Refuse({"GetVideoEncoderConfigurationOptions"});
    Open(PageId::EditVideoEncoderConfiguration);
    // Two messages follow each other: first the failed request with its error, then the outcome
    // for the page. Each TakeMessage() call takes one, so their order is checked too.
    EXPECT_TRUE(app.TakeMessage().startsWith("Retrieving video encoder configuration options failed with error:"));
    EXPECT_EQ(app.TakeMessage(), "Failed to retrieve the video encoder options.");
    EXPECT_TRUE(WaitFor([&] { return !app.IsShown("tbStatus"); }));
    EXPECT_EQ(reports.Count(), 1);
    // Loading has ended, yet there is no resolution to choose from, because the list comes from
    // the options.
    EXPECT_EQ(app.Find("cbResolutions")->property("model").toStringList(), QStringList());
}

TEST_F(Editors, AConfigurationWithoutRateControlIsToldAndReportedOnce) {
    const ExpectedReports reports({"Exception in OnNavigatedTo()"});
    // The null takes the rate control out of the device's answer, which makes the page give up its
    // initialization.
    device.SetState(kEncoder + "/RateControl", nullptr);
    Open(PageId::EditVideoEncoderConfiguration);
    EXPECT_EQ(app.TakeMessage(),
              "Editing video encoder configuration initialization failed with error:"
              "The configuration has no rate control.");
    EXPECT_TRUE(WaitFor([&] { return !app.IsShown("tbStatus"); }));
    EXPECT_EQ(reports.Count("Exception in OnNavigatedTo():"), 1);
    EXPECT_EQ(reports.Count("iLastWorkingLine"), 0);  // a report tells where it was thrown
}

}  // namespace
