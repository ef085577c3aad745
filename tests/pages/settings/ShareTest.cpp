#include <gtest/gtest.h>

#include "cameras/ONVIFDevice.h"
#include "cameras/list/ListFiles.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/WebServer.h"

namespace {

using Utility::SetSettingValue;

ActionState ReportStatus() {
    return Utility::GetOrSetDefaultSettingValue(Settings::sReportDeviceInfoStatusKey);
}

TEST(Share, CommandsSayWhenTheirAddressIsNotSetAndOtherwiseReachTheDesktop) {
    FakeDesktop desktop;
    AppDriver app;
    app.Click("btShare");
    app.Click("btShareApp");
    EXPECT_TRUE(app.TakeMessage().contains("ProductPageAddress"));
    EXPECT_FALSE(app.IsShown("btReview"));
    app.Click("btShareDeviceInfo");
    app.Click("btYesUni");
    EXPECT_TRUE(app.TakeMessage().contains("ServerAddress"));
    EXPECT_EQ(ReportStatus(), ActionState::Pending);

    SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, 5);
    SetSettingValue(Settings::ProductPageAddress, "example.test/app");
    SetSettingValue(Settings::ReviewPageAddress, "example.test/review");
    SetSettingValue(Settings::SupportEmailAddress, "help@example.test");
    app.Click("btNoUni");
    app.Click("btShareApp");
    EXPECT_EQ(ReportStatus(), ActionState::Declined);
    app.Screenshot("share");
    ASSERT_TRUE(WaitFor([&] { return !desktop.shares.empty(); }));
    EXPECT_EQ(desktop.shares[0].link, QUrl("https://example.test/app"));

    const ExpectedReports reports({"Clicked review button."});
    app.Click("btReview");
    EXPECT_TRUE(app.TakeMessage().contains("Thank you"));
    EXPECT_EQ(desktop.launched, std::vector{QUrl("https://example.test/review")});
    EXPECT_TRUE(WaitFor(Utility::IsReviewed));
    app.Click("btFeedback");
    EXPECT_TRUE(WaitFor([&] { return desktop.emails.size() + desktop.launched.size() == 2; }));

    app.Click("btShareDeviceInfo");
    app.Click("btLaterUni");
    EXPECT_EQ(ReportStatus(), ActionState::Later);
}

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
    AppDriver app;
    app.Click("btShare");
    app.Click("btShareDeviceInfo");
    app.Resize(640, 480);
    app.Find("device1");
    app.Screenshot("report");
    server.ActAsMakersServer();

    app.Click("device0/btDelete");
    app.Type("device0/tbBrand", "Corrected");
    app.Click("btYesUni");
    EXPECT_TRUE(app.IsShown("tbThankYouUni"));
    app.Click("btBack");
    ASSERT_TRUE(WaitFor([&] { return !desktop.launched.empty(); }));
    EXPECT_EQ(desktop.launched[0].path(), "/mobile/appuserdevices");
    EXPECT_FALSE(app.GetShell().RootFrame()->IsNavigating());
    EXPECT_EQ(app.GetShell().RootFrame()->CurrentId(), PageId::Share);
    EXPECT_EQ(ReportStatus(), ActionState::Completed);

    ASSERT_TRUE(server.WaitForRequests(1));
    ASSERT_EQ(server.Requests().size(), 1U);
    const QString sSent = server.Requests()[0].sTarget + server.Requests()[0].sBody;
    EXPECT_TRUE(sSent.contains("Corrected") && sSent.contains("DomeNine") && !sSent.contains("Front"))
        << qPrintable(sSent);
}

}  // namespace
