/*
 * Drives the real pages through AppDriver, with FakeDesktop collecting what would leave the app
 * (launched links, shares, emails) and WebServer answering locally. The first test visits the main
 * and share pages in stages, giving the app more addresses each time, and compares the commands
 * shown with those the addresses allow. The second fills in a device report, sends it and reads it
 * back from the server's requests. Settings and cameras that the app must find at its start are
 * stored before AppDriver is built; pages are opened again after a later change, so that they are
 * built from the new settings.
 */
#include <gtest/gtest.h>

#include "cameras/ONVIFDevice.h"
#include "cameras/list/ListFiles.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "pages/common/AboutData.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/WebServer.h"

namespace {

using Utility::SetSettingValue;

// Reads the stored answer back from the settings, so the tests check what a click left behind and
// not just what the page shows.
ActionState ReportStatus() {
    return Utility::GetOrSetDefaultSettingValue(Settings::sReportDeviceInfoStatusKey);
}

TEST(Share, OnlyCommandsWhoseAddressIsSetAreOfferedAndTheyReachTheDesktop) {
    FakeDesktop desktop;
    SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, 5);
    AppDriver app;
    // Keeps the order of the names it is given, so a result can be compared with the whole list:
    // offered(hub) equals hub when both are shown, and is {"btShare"} when btHelp is hidden.
    const auto offered = [&](const QStringList& names) {
        QStringList shown;
        for (const auto& sName : names) {
            if (app.IsShown(sName)) shown << sName;
        }
        return shown;
    };
    const auto shoot = [&](const QString& sName) {
        // The width goes into the file name, as in "share-1920" and "share-640". The window stays
        // at 640x480 afterwards, so the clicks that follow a call work on the small layout.
        for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
            app.Resize(size.width(), size.height());
            app.Grab();
            app.Screenshot(sName + '-' + QString::number(size.width()));
        }
    };
    const QStringList hub{"btShare", "btHelp"};
    const QStringList sharing{"btShareApp", "btReview", "btFeedback", "btShareDeviceInfo"};
    // btMultiView is there with or without addresses. Finding it first matters because a check
    // that something is absent would also pass on a page that has not come up yet.
    app.Find("btMultiView");
    EXPECT_EQ(offered(hub), QStringList());
    shoot("hub-without-addresses");
    app.Click("tileAdd");
    app.Find("btONVIF");
    EXPECT_FALSE(app.IsShown("Demo"));
    shoot("add-hub-without-addresses");
    app.Click("MJPEG");
    app.Find("tbAddress");
    EXPECT_EQ(offered({"FAQ", "btURLLookup", "btSnapshotURLLookup"}), QStringList());
    app.Open(PageId::About, AboutData{});
    app.Find("btDebuggingLog");
    EXPECT_FALSE(app.IsShown("btPrivacyPolicy"));
    shoot("about-without-addresses");

    const WebServer server;
    server.ActAsMakersServer();
    app.Open(PageId::MainPage);
    app.Find("btMultiView");
    // With the server alone, sharing has one thing to offer, the device report; the other three
    // commands wait for addresses of their own, and so does the help button.
    EXPECT_EQ(offered(hub), QStringList{"btShare"});
    app.Click("btShare");
    app.Find("btShareDeviceInfo");
    EXPECT_EQ(offered(sharing), QStringList{"btShareDeviceInfo"});
    app.Click("btShareDeviceInfo");
    app.Click("btNoUni");
    EXPECT_EQ(ReportStatus(), ActionState::Declined);

    SetSettingValue(Settings::ProductPageAddress, "example.test/app");
    SetSettingValue(Settings::ReviewPageAddress, "example.test/review");
    SetSettingValue(Settings::SupportEmailAddress, "help@example.test");
    SetSettingValue(Settings::HelpPageAddress, "example.test/help");
    app.Open(PageId::MainPage);
    app.Find("btMultiView");
    EXPECT_EQ(offered(hub), hub);
    app.Click("btHelp");
    // An assertion and not an expectation, because back() on an empty container is undefined.
    ASSERT_TRUE(WaitFor([&] { return !desktop.launched.empty(); }));
    EXPECT_EQ(desktop.launched.back(), QUrl("https://example.test/help"));
    app.Click("btShare");
    app.Find("btShareApp");
    EXPECT_EQ(offered(sharing), sharing);
    shoot("share");
    app.Click("btShareApp");
    ASSERT_TRUE(WaitFor([&] { return !desktop.shares.empty(); }));
    EXPECT_EQ(desktop.shares[0].link, QUrl("https://example.test/app"));

    const ExpectedReports reports({"Clicked review button."});
    app.Click("btReview");
    EXPECT_TRUE(app.TakeMessage().contains("Thank you"));
    EXPECT_EQ(desktop.launched.back(), QUrl("https://example.test/review"));
    EXPECT_TRUE(WaitFor(Utility::IsReviewed));
    app.Click("btFeedback");
    // Help and review have made two launches by now. Feedback is the third entry, whether it goes
    // out as an email or as a launched page, hence the sum.
    EXPECT_TRUE(WaitFor([&] { return desktop.emails.size() + desktop.launched.size() == 3; }));

    app.Click("btShareDeviceInfo");
    app.Click("btLaterUni");
    // The answer given earlier was Declined, so this also shows that a new answer replaces the old
    // one.
    EXPECT_EQ(ReportStatus(), ActionState::Later);
}

// Yard is row 0 and the door row 1. One row is deleted, one brand is corrected and the model is
// left alone, so the report must hold "Corrected" and "DomeNine". The door is inactive and still
// gets its row.
TEST(ReportDeviceInfo, YesSendsTheRemainingRowsAsEditedAndClosesNoOtherPage) {
    const auto door = MakeCamera("Front door");
    door->onvifDevice = std::make_shared<ONVIFDevice>();
    door->onvifDevice->sMake = "Misspelt";
    door->onvifDevice->sModel = "DomeNine";
    door->bActive = false;
    ListCameras({MakeCamera("Yard"), door});
    FakeDesktop desktop;
    WebServer server;
    server.Route("/Home/DeviceReport/NVT");
    server.ActAsMakersServer();
    AppDriver app;
    app.Click("btShare");
    app.Click("btShareDeviceInfo");
    app.Resize(640, 480);
    app.Find("device1");
    app.Screenshot("report");

    // With Yard's row gone the door moves up from device1 to device0, which is why the next line
    // types into device0.
    app.Click("device0/btDelete");
    app.Type("device0/tbBrand", "Corrected");
    app.Click("btYesUni");
    EXPECT_TRUE(app.IsShown("tbThankYouUni"));
    app.Click("btBack");
    ASSERT_TRUE(WaitFor([&] { return !desktop.launched.empty(); }));
    EXPECT_EQ(desktop.launched[0].path(), "/mobile/appuserdevices");
    // One step back from the report has to end on the share page, with no further navigation under
    // way that would close that one too.
    EXPECT_FALSE(app.GetShell().RootFrame()->IsNavigating());
    EXPECT_EQ(app.GetShell().RootFrame()->CurrentId(), PageId::Share);
    EXPECT_EQ(ReportStatus(), ActionState::Completed);

    // The main page asks the server too, now that there is one.
    std::vector<WebRequest> reports;
    ASSERT_TRUE(WaitFor([&] {
        // Each poll copies all requests anew and drops those of other pages, so after the wait the
        // vector holds just the device reports.
        reports = server.Requests();
        std::erase_if(reports,
                      [](const WebRequest& request) { return !request.sTarget.startsWith("/Home/DeviceReport"); });
        return !reports.empty();
    }));
    ASSERT_EQ(reports.size(), 1U);
    // Target and body are searched together, so it does not matter which of them carries the
    // fields. "Front" must be missing: the camera's own name stays at home.
    const QString sSent = reports[0].sTarget + reports[0].sBody;
    EXPECT_TRUE(sSent.contains("Corrected") && sSent.contains("DomeNine") && !sSent.contains("Front"))
        << qPrintable(sSent);
}

}  // namespace
