#include "core/Network.h"

#include "core/Announcements.h"
#include "core/AppInfo.h"
#include "core/Settings.h"
#include "core/TestHelpers.h"
#include "support/WebServer.h"

using namespace Utility;

namespace {

TEST(Network, KnowsPrivateAddresses) {
    for (const char* sAddress :
         {"192.168.1.9:8080", " 172.31.255.1 ", "172.16.0.1", "http://u:p@10.1.2.3:81/a", "10.0.0.1:80/a"}) {
        EXPECT_TRUE(PCLUtility::IsIPPrivate(sAddress)) << sAddress;
    }
    for (const char* sAddress :
         {"172.32.0.1", "192.169.0.1", "127.0.0.1", "10.0.0", "camera:80", "http://10.0.0.1.example.org", ""}) {
        EXPECT_FALSE(PCLUtility::IsIPPrivate(sAddress)) << sAddress;
    }
}

TEST(Network, SeesAdaptersAndOpenPorts) {
    EXPECT_TRUE(HasLANConnection());
    EXPECT_TRUE(Await(HasNetworkConnectionAsync()));

    const WebServer server(nlohmann::json{{"port", 80}});
    EXPECT_TRUE(Await(ValidateAutorityAsync("127.0.0.1")).first);
    EXPECT_EQ(Await(ValidateAutorityAsync("127.0.0.1:554")), std::pair(false, QString("Connection refused")));
    EXPECT_FALSE(Await(ValidateURLAsync("no address")).first);
}

TEST(Network, AFailedFetchSaysSoAndIsNoPublicAddress) {
    WebServer server;
    const QString sURL = server.Url("/").toString();
    SetSettingValue(Settings::PublicIPServiceAddress, sURL);
    const WebPage missing = Await(RetrieveWebPageAsync(sURL));
    EXPECT_TRUE(missing.bFailed);
    EXPECT_THAT(missing.sText, Holds("404 (Not Found).\r\n   at "));
    EXPECT_TRUE(Await(GetPublicIP()).isNull());

    server.Route("/", {{"body", "<html>Please log in</html>"}});
    EXPECT_TRUE(Await(GetPublicIP()).isNull());
    server.Route("/", {{"body", "203.0.113.7\n"}});
    EXPECT_EQ(Await(GetPublicIP()), "203.0.113.7");
}

TEST(Announcements, OnlyNewOnesAreAskedForAndBadAnswersChangeNothing) {
    WebServer server;
    server.ActAsMakersServer();
    const auto read = [&](const char* sAnswer) {
        SetSettingValue(Settings::LastAnnouncementCheckTime, {QDateTime::currentDateTime().addSecs(-1)});
        server.Route("/mobile/GetAnnouncements/Kestrove",
                     {{"body", sAnswer}, {"auth", {"basic"}}, {"user", "anonymous"}, {"password", "quilmerta"}});
        return Await(ReadNewAnnouncements());
    };
    EXPECT_EQ(
        read(
            R"([{"RecordID":4,"ApplicationVersion":"1.1","Message":"A\\nB"},{"RecordID":6,"ApplicationVersion":"1.2","Message":"C"}])"),
        "1.1\r\nA\r\nB\r\n\r\n1.2\r\nC\r\n\r\nThis running version: " + GetAppVer());
    EXPECT_EQ(read("[]"), "");
    EXPECT_EQ(read("<html>"), "");
    const ExpectedReports reports({"Error in ReadNewAnnouncements():"});
    EXPECT_EQ(read(R"([{"RecordID":7,"Message":"D"},{"RecordID":"x"}])"), "D");

    EXPECT_THAT(server.Requests().back().sTarget,
                Holds(QRegularExpression(R"(\?dtStartSearchTime=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ&iStartRecordID=6$)")));
    EXPECT_EQ(PeekSettingValue(Settings::sLastAnnouncementRecordIDKey), 6);
    // The report goes to this server, and not to whichever is the maker's in the next test.
    EXPECT_TRUE(WaitFor([&] {
        return std::ranges::any_of(server.Requests(),
                                   [](const WebRequest& request) { return request.sTarget.contains("ErrorReport"); });
    }));
}

TEST(Announcements, TheFirstIsStoredAndOnlyAChangeIsShown) {
    RecordedDialogs dialogs;
    for (const char* sText : {"one", "one", "two", "two", "three"}) ShowNewAnnouncement(sText);
    EXPECT_EQ(dialogs.Next(), "two");
    EXPECT_EQ(dialogs.Next(), "three");
}

}  // namespace
