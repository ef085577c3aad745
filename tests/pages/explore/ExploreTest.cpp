/*
 * Tests the pages that read a device out: Explore with its tree of sections and items, and the
 * list of recordings. Most tests use OneCamera, which starts the app with a simulated device in
 * its list and opens a page by the camera's identifier; two call the explorer's classes without
 * the app. A stalled request freezes the reading at a known point, so that progress, leaving the
 * page and clicks in between can be checked before Behave lets the device answer again.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/explorer/DeviceSurvey.h"
#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

namespace {

/// The app with one ONVIF camera in its list.
struct OneCamera {
    // The camera's initializer uses the device, which is declared and so built first. The app
    // comes last, once the setting and the camera list that it starts with are written.
    explicit OneCamera(nlohmann::json options = nlohmann::json::object()) : device(std::move(options)) {
        Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
        ListCameras({camera});
        app.emplace();
    }

    void Open(PageId id) { app->Open(id, camera->sID()); }
    // A hidden status alone is not enough, as it is hidden after a failed reading too; the Device
    // section shows that something was read.
    [[nodiscard]] bool WaitUntilRead() {
        return WaitFor([&] { return app->IsShown("Device") && !app->IsShown("tbStatus"); });
    }
    QStringList Texts(const QString& sPath) {
        QStringList texts;
        for (const auto* item : app->FindAll(sPath)) texts << item->property("text").toString();
        return texts;
    }
    /// The operations that the device received, without the tile's snapshots.
    QStringList Operations() {
        auto operations = device.Operations();
        // Snapshots come whenever the tile asks for them and would spoil checks of the last
        // operation.
        operations.removeAll("Snapshot");
        return operations;
    }

    SimulatedDevice device;
    std::shared_ptr<NVTInfo> camera = SetUpCamera(device, "Gate");
    std::optional<AppDriver> app;
};

TEST(Explore, OnlyReadsAndShowsAllFourSectionsOfACameraWithoutAudio) {
    OneCamera rig({{"audio", false}, {"clock_offset", 3600}});
    // An image tag as profile name and as model: a label that took the device's text for rich text
    // would give itself away below.
    const QString sMarkup = "<img src=\"http://127.0.0.1:9/x.png\">";
    rig.device.SetState("profiles/sub/Name", sMarkup.toStdString());
    rig.device.SetState("information/Model", sMarkup.toStdString());
    rig.Open(PageId::Explore);
    ASSERT_TRUE(rig.WaitUntilRead());

    // The headers come in tree order, each section before its own items. Deeper items such as
    // "Main stream" are missing here because their parent is still closed. The audio
    // configurations keep their headers although the device has no audio.
    EXPECT_EQ(rig.Texts("btHeader").join('|'),
              "Device|Device Information|Capabilities|Services|DNS Information|Scopes|Zero Configuration|"
              "Media|Media Profiles|Video Sources|Video Source Configurations|Video Encoder Configurations|"
              "Audio Source Configurations|Audio Encoder Configurations|Audio Decoder Configurations|"
              "Metadata Configurations|PTZ|PTZ Nodes|PTZ Configurations|Imaging|Imaging Settings");
    for (const auto& sOperation : rig.Operations())
        EXPECT_TRUE(sOperation.startsWith("Get")) << sOperation.toStdString();
    EXPECT_EQ(rig.device.Complaints(), QStringList());

    auto& app = *rig.app;
    app.Click("Device Information/btHeader");
    // Index 1 is the second entry of the item, which holds the model.
    const auto* model = app.Find("Device Information/tbEntryText", 1);
    EXPECT_EQ(model->property("length"), sMarkup.size());  // as markup it would be one character, a picture
    app.Screenshot("explore");
    // A second click on the same header closes the item again.
    app.Click("Device Information/btHeader");
    EXPECT_FALSE(app.IsShown("tbEntryText"));

    app.Click("PTZ Configurations/btHeader");
    EXPECT_TRUE(app.Text("PTZ Configurations/tbEntryText").contains("PTZ Spaces:"));
    app.Click("Audio Source Configurations/btHeader");
    EXPECT_TRUE(app.WaitForText("The device reports nothing here."));

    app.Resize(640, 480);
    app.Click("Media Profiles/btHeader");
    const auto format = app.FindByText(sMarkup)->property("textFormat");
    // isValid() is needed because an item without the property gives an invalid variant, whose
    // toInt() is 0, the same number as Qt::PlainText.
    EXPECT_TRUE(format.isValid() && format.toInt() == Qt::PlainText);
    app.Click("Main stream/btHeader");
    app.Reach(app.Find("Main stream/tbEntryText"));
    EXPECT_TRUE(app.WaitForText("width-1920 height-1080"));
    app.Screenshot("explore-small");
}

TEST(Explore, WaitsForEachAnswerAndStopsAskingWhenLeft) {
    OneCamera rig;
    // Stops the reading inside the Media section: Device is complete and shown, Media is not shown
    // yet.
    rig.device.Stall({"GetVideoSources"});
    rig.Open(PageId::Explore);
    ASSERT_TRUE(rig.device.WaitForRequest("GetVideoSources"));
    EXPECT_EQ(rig.app->Text("tbStatus"), "Retrieving Video Sources...");
    EXPECT_TRUE(rig.app->IsShown("Device"));
    EXPECT_FALSE(rig.app->IsShown("Media"));
    rig.app->Screenshot("explore-reading");

    // Held weakly, so that the test does not itself keep the page alive.
    const std::weak_ptr page = rig.app->CurrentPage<Page>();
    rig.app->Click("btBack");
    ASSERT_TRUE(rig.app->WaitForPage(PageId::MainPage));
    rig.device.Behave();
    // The operations are looked at only after the page is gone, when the released answer has had
    // its chance to set off a further request.
    ASSERT_TRUE(WaitFor([&] { return page.expired(); }));
    EXPECT_EQ(rig.Operations().last(), "GetVideoSources");
}

TEST(Explore, ARefusedRequestCostsOnlyItsOwnItemAndOpenItemsStayOpen) {
    ExpectedReports reports;
    OneCamera rig(nlohmann::json{{"ptz", "none"}});
    rig.device.Refuse({"GetDNS"});
    rig.device.Refuse({"GetProfiles"});
    // Keeps the reading unfinished at its end, so that Scopes is opened while items are still to
    // come. Its entry must still be shown when the reading is complete.
    rig.device.Stall({"GetImagingSettings"});
    rig.Open(PageId::Explore);
    rig.app->Click("Scopes/btHeader");
    ASSERT_TRUE(rig.device.WaitForRequest("GetImagingSettings"));
    rig.device.Behave();
    ASSERT_TRUE(rig.WaitUntilRead());

    // A refused GetProfiles is asked a second time, unlike an empty answer, for which the next
    // test expects a single request.
    EXPECT_EQ(rig.device.Requests("GetProfiles").size(), 2u);
    for (const char* sName : {"DNS Information", "Media Profiles", "PTZ"})
        EXPECT_FALSE(rig.app->IsShown(sName)) << sName;
    for (const char* sName : {"Scopes/tbEntryText", "Audio Outputs", "Imaging Settings"})
        EXPECT_TRUE(rig.app->IsShown(sName)) << sName;
}

TEST(Explore, ADeviceWithoutProfilesIsNotAskedAgainAndSaysSo) {
    OneCamera rig;
    // An empty list is a valid answer, so the item appears and says that there is nothing, where a
    // refusal leaves the item out.
    rig.device.SetState("profiles", nlohmann::json::object());
    rig.Open(PageId::Explore);
    ASSERT_TRUE(rig.WaitUntilRead());
    EXPECT_EQ(rig.device.Requests("GetProfiles").size(), 1u);
    rig.app->Click("Media Profiles/btHeader");
    EXPECT_TRUE(rig.app->WaitForText("The device reports nothing here."));
}

TEST(Explore, AFailedItemIsReportedAndLeftOut) {
    ExpectedReports reports({"Exception from AddItem()."});
    ExploreItem section{.sName = "Media"};
    ExploreAnswers::AddItem(section, "Good", [](ExploreItem& item) { item.AddItem("Name", "main"); });
    // The callback fails after it has added an entry, so the test also shows that a half-filled
    // item does not get into the section.
    ExploreAnswers::AddItem(section, "Bad", [](ExploreItem& item) {
        item.AddItem("Name", "half");
        throw Error(ErrorKind::InvalidData, "no token");
    });
    ASSERT_EQ(section.Items.size(), 1u);
    EXPECT_EQ(section.Items[0].sName, "Good");
    EXPECT_EQ(reports.Count("Exception from AddItem(). Name: Bad Content:  Result: , "), 1);
}

TEST(Explore, SaysWhyThereIsNothingToShow) {
    ExpectedReports reports;
    OneCamera rig;
    // The connection breaks at the basic information. Nothing is asked after that, and the page
    // shows its empty state.
    rig.device.HangUp({"GetDeviceInformation"});
    rig.Open(PageId::Explore);
    EXPECT_TRUE(rig.app->TakeMessage().startsWith("Unable to retrieve the basic ONVIF information."));
    EXPECT_EQ(rig.Operations().last(), "GetDeviceInformation");
    EXPECT_TRUE(rig.app->IsShown("emptyState"));
    rig.app->Screenshot("explore-failed");

    // A text that is no identifier of a listed camera fails before any device is involved, which
    // gives a different message and one report.
    rig.app->Open(PageId::Explore, QString("no identifier"));
    EXPECT_TRUE(rig.app->TakeMessage().startsWith("Error in retrieving the information of the device:"));
    EXPECT_EQ(reports.Count("Exception in RetrieveNVTInformation():"), 1);
    EXPECT_FALSE(rig.app->IsShown("tbStatus"));
}

TEST(Explore, AnImagingServiceWithoutVideoSourcesGivesAnEmptySectionAfterItsStatus) {
    SimulatedDevice device;
    device.SetState("video_sources", nlohmann::json::array());
    QStringList statuses;
    // The survey runs without the app, and its status callback collects the texts that the page
    // would show.
    DeviceSurvey survey(SetUpCamera(device), {}, [&](const QString& sStatus) { statuses << sStatus; });
    Await(survey.ReadMediaAsync());
    const auto imaging = Await(survey.ReadImagingAsync());
    // An empty section and no section are different results: the pointer or optional must be set
    // here while its items are empty.
    ASSERT_TRUE(imaging);
    EXPECT_TRUE(imaging->Items.empty());
    // The status was announced even though no imaging request followed.
    EXPECT_EQ(statuses.last(), "Retrieving Imaging Settings...");
    EXPECT_EQ(device.Requests("GetImagingSettings").size(), 0u);
}

TEST(DeviceRecordings, ListsTheRecordingsInTheDevicesOrderAfterShowingProgress) {
    OneCamera rig;
    rig.device.Stall({"GetRecordings"});
    rig.Open(PageId::DeviceRecordings);
    ASSERT_TRUE(rig.device.WaitForRequest("GetRecordings"));
    EXPECT_TRUE(rig.app->WaitForText("Retrieving recordings..."));
    EXPECT_EQ(rig.app->Text("tbPageTitle"), "Recordings from Gate");
    // The empty state has to wait for the answer; shown now, it would claim that there are no
    // recordings.
    EXPECT_FALSE(rig.app->IsShown("emptyState"));

    rig.device.Behave();
    // Index 1 is the second recording, so finding it means that both rows are there before the
    // texts are read.
    rig.app->Find("tbRecording", 1);
    EXPECT_FALSE(rig.app->IsShown("ucProgress"));
    // The carriage returns are taken out, so the expected texts need only "\n" for a line break.
    EXPECT_EQ(rig.Texts("tbRecording").replaceInStrings("\r", ""),
              (QStringList{"Continuous recording\nSource: Continuous(Gate)\nVideo track(Video) Audio track(Audio)",
                           "Motion recording\nSource: Motion(Yard)\nVideo track(Video)"}));
    EXPECT_EQ(rig.device.Requests("FindRecordings").size(), 1u);
    rig.app->Screenshot("recordings");
    rig.app->Resize(640, 480);
    rig.app->Screenshot("recordings-small");
}

TEST(DeviceRecordings, StaysEmptyForARefusalOrAnUnknownCamera) {
    ExpectedReports reports;
    OneCamera rig;
    rig.device.Refuse({"GetRecordings"});
    rig.Open(PageId::DeviceRecordings);
    ASSERT_TRUE(rig.device.WaitForRequest("GetRecordings"));
    ASSERT_TRUE(rig.app->WaitForText("No recordings were found"));
    EXPECT_FALSE(rig.app->IsShown("ucProgress"));

    // A well-formed identifier that belongs to no listed camera.
    rig.app->Open(PageId::DeviceRecordings, QUuid::createUuid().toString());
    // The report marks the end of the failed navigation; the title and the progress are checked
    // only after it.
    ASSERT_TRUE(WaitFor([&] { return reports.Count("Exception from OnNavigatedTo():") == 1; }));
    EXPECT_EQ(rig.app->Text("tbPageTitle"), "Recordings on camera storage (under development)");
    EXPECT_FALSE(rig.app->IsShown("ucProgress"));
}

}  // namespace
