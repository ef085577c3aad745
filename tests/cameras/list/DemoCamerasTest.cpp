/*
 * Runs the start-up that fills a missing camera list with demo cameras fetched over HTTP. The
 * fixture's tests choose the body that a local web server answers with, call StartUp and then look
 * at the stored file, the list in memory, the reported exceptions and the log. StartUp also waits
 * for pending work, so files and reports are settled before a test reads them.
 */
#include "cameras/list/DemoCameras.h"

#include <gtest/gtest.h>

#include "ListFiles.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "support/ExpectedReports.h"
#include "support/WebServer.h"

namespace {

void StartUp() {
    Await(IPCameraUtility::InitializeDeviceDictionaryAsync());
    Await(PendingWork::AllDoneAsync());
}

/// Every message for the user is logged too.
qsizetype Apologies() {
    return PCLUtility::GetLog().count("Sorry, ");
}

struct DemoCameras : testing::Test {
    DemoCameras() { server.ActAsMakersServer(); }
    void Answer(const char* body) { server.Route("/mobile/getdemodevicelist/initial", {{"body", body}}); }

    WebServer server;
};

TEST_F(DemoCameras, SeedTheListOnce) {
    ExpectedReports reports({"Exception in initializing a demo device:"});
    // Entries two to four are dropped with one report apiece: "Onvif" and "udp" differ from the
    // accepted names in letter case, and 7 is no object. The good entries around them still
    // arrive.
    Answer(R"([{"Name":"a","Type":"ONVIF","TransportProtocol":"UDP","Address":"h:81","UserName":"u","Password":"p"},
               {"Name":"kind","Type":"Onvif","TransportProtocol":"UDP"}, 7,
               {"Name":"transport","Type":"RTSP","TransportProtocol":"udp"},
               {"Name":"b","Type":"RTSP","TransportProtocol":"HTTP","SnapshotURL":"http://h/s"}])");
    StartUp();
    StartUp();

    const auto cameras = CamerasIn(DataFile());
    ASSERT_EQ(NamesOf(cameras), "a b");
    const auto &a = *cameras.Values()[0], &b = *cameras.Values()[1];
    EXPECT_EQ(a.sUserName + ":" + a.sPassword + "@" + a.sAddress, "u:p@h:81");
    EXPECT_EQ(a.transportProtocol, onvif::TransportProtocol::UDP);
    EXPECT_TRUE(a.bONVIFInfoPending && !b.bONVIFInfoPending);
    EXPECT_EQ(b.sUriSnapshot, "http://h/s");
    EXPECT_EQ(reports.Count(), 3);

    auto requests = server.Requests();
    // Other methods are left out of the count, so a size of 1 means that two starts fetched the
    // list once.
    std::erase_if(requests, [](const WebRequest& request) { return request.sMethod != "GET"; });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("password"), "quilmerta");
    EXPECT_EQ(requests[0].Header("Accept"), "application/json;odata=verbose");
}

TEST_F(DemoCameras, NeverReplaceTheCamerasInTheBackup) {
    Answer(R"([{"Name":"demo","Type":"RTSP","TransportProtocol":"HTTP"}])");
    StoreCameras("mine");
    // With the data file renamed, the start finds just the backup, which must win over the served
    // demo list.
    FileSystem::Rename(DataFile(), BackupFile());
    ExpectedReports reports({"Backup data is used."});
    StartUp();
    EXPECT_EQ(NamesOf(*TheList()), "mine");
}

TEST_F(DemoCameras, AnEmptyListIsToldOnceAndABadOneReportedWithoutItsText) {
    ExpectedReports reports({"Zero demo device.", "Exception in retrieving demo device list."});
    Answer("[]");
    StartUp();
    StartUp();
    EXPECT_EQ(Apologies(), 1);

    // The text breaks off inside the first entry, and "marker" would show up in the reports if
    // they quoted the body.
    Answer(R"([{"Name":"marker")");
    StartUp();
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_EQ(reports.Count("marker"), 0);
    EXPECT_EQ(Apologies(), 1);
    EXPECT_FALSE(QFile::exists(DataFile()));
}

TEST(DemoServer, IsOnlyMissedWhenOneIsSet) {
    StartUp();
    EXPECT_EQ(Apologies(), 0);
    Utility::SetSettingValue(Settings::ServerAddress, "http://127.0.0.1:9");
    StartUp();
    EXPECT_EQ(Apologies(), 1);
    EXPECT_FALSE(QFile::exists(DataFile()));
}

}  // namespace
