#include "core/Reports.h"

#include <QDirIterator>

#include "core/Announcements.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Network.h"
#include "core/ReportSender.h"
#include "core/Settings.h"
#include "core/TestHelpers.h"
#include "core/TileUpdateLog.h"
#include "core/UserReports.h"
#include "support/Connections.h"
#include "support/FakeDesktop.h"
#include "support/WebServer.h"

#include <QUrlQuery>

using namespace Utility;
using testing::ElementsAre;
using testing::Not;

namespace {

class Reports : public testing::Test {
protected:
    Reports() { server.ActAsMakersServer(); }

    /// The texts that the server has, after a last report that shows that all before it are through.
    QStringList Delivered() {
        const QString sLast = "last " + QUuid::createUuid().toString();
        LogMessageJsonAsync(sLast);
        EXPECT_TRUE(
            WaitFor([&] { return QFileInfo::exists(sFile) && FileSystem::ReadFile(sFile).contains(sLast.toUtf8()); }));
        QStringList texts;
        for (const auto& request : server.Requests()) texts << JsonValue<QString>(ParseJson(request.sBody), "Message");
        texts.removeIf([](const QString& sText) { return sText.startsWith("last "); });
        return texts;
    }

    ExpectedReports reports;
    WebServer server;
    const QString sFile = Folders::Local() + "/LoggedMessages.json";
};

TEST_F(Reports, EachDistinctTextIsPostedOnce) {
    std::jthread([] { LogMessageJsonAsync("A"); }).join();
    LogMessageJsonAsync("A");
    LogMessageOnceJsonAsync("key", "B");
    LogMessageOnceJsonAsync("key", "C");
    EXPECT_THAT(Delivered(), ElementsAre("A", "B"));

    const WebRequest request = server.Requests().at(0);
    EXPECT_EQ(request.sMethod + ' ' + request.sTarget, "POST /Home/ErrorReport/WindowsStore");
    EXPECT_EQ(request.Header("Accept"), "application/json");
    EXPECT_EQ(request.Header("Content-Type"), "text/plain; charset=utf-8");
    const Json record = ParseJson(request.sBody);
    std::vector<std::string> names;
    for (const auto& member : record.items()) names.push_back(member.key());
    EXPECT_THAT(names, ElementsAre("Architecture", "Author", "FullName", "ApplicationName", "DeviceName", "ProductId",
                                   "Publisher", "PublisherId", "ResourceId", "ApplicationVersion", "Message",
                                   "DeviceFirmwareVersion"));
}

TEST_F(Reports, TheNextRunRemembersTheLastFifteen) {
    ReportSender firstRun;
    for (int i = 0; i < 16; ++i) Await(firstRun.SendAsync(QString::number(i)));
    ReportSender secondRun;
    Await(secondRun.SendAsync("1"));
    EXPECT_EQ(server.Requests().size(), 16U);
    Await(secondRun.SendAsync("0"));
    EXPECT_EQ(server.Requests().size(), 17U);
}

TEST_F(Reports, FailedDeliveriesAreSummedUpAfterTheNextSuccess) {
    SetSettingValue(Settings::ServerAddress, "http://127.0.0.1:1");
    LogMessageJsonAsync("lost");
    ASSERT_TRUE(WaitFor([] { return PeekSettingValue(Settings::FailedReportCount) == 1; }));

    server.ActAsMakersServer();
    LogMessageJsonAsync("lost");
    LogMessageJsonAsync("next");
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_THAT(Delivered(), ElementsAre("next", "Failed error report count:1 Last unsent error: lost"));
    EXPECT_EQ(PeekSettingValue(Settings::FailedReportCount), 0U);
}

TEST_F(Reports, ADamagedListIsReportedAndReplaced) {
    FileSystem::ReplaceFile(sFile, "[1, {");
    ReportSender run;  // reads the list when it first sends
    Await(run.SendAsync("A"));
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_THAT(Delivered(), testing::UnorderedElementsAre("A", Holds("Exception from LogMessageJsonAsync():")));
}

TEST_F(Reports, WithoutAServerNothingIsSentCountedOrWritten) {
    SetSettingValue(Settings::ServerAddress, "");
    const int iBefore = TcpConnectionAttempts();

    LogMessageJsonAsync("A");
    ReportDeviceInfoAsync("Make", "Model", "Vaz");
    EXPECT_EQ(Await(ReadNewAnnouncements()), "");
    EXPECT_TRUE(Await(GetPublicIP()).isNull());
    EXPECT_FALSE(HasInternetConnection());
    RunFor(300ms);

    EXPECT_EQ(TcpConnectionAttempts(), iBefore);
    EXPECT_EQ(PeekSettingValue(Settings::FailedReportCount), 0U);
    EXPECT_FALSE(QFileInfo::exists(sFile));
    EXPECT_THAT(reports.All(), ElementsAre("A"));

    server.ActAsMakersServer();
    EXPECT_TRUE(Delivered().isEmpty());
    EXPECT_NE(TcpConnectionAttempts(), iBefore);
}

TEST_F(Reports, APasswordReachesNoLogReportOrFile) {
    const QString sMarker = "M4rk3r";
    DebugLogger component("rtsp://u:M4rk3r@cam");
    SimpleLogger trace("rtsp://u:M4rk3r@cam");
    const auto tellEverySink = [&](const QString& sText) {
        const Error failure(ErrorKind::Other, sText, std::make_exception_ptr(std::runtime_error(sText.toStdString())));
        PCLUtility::AddLog(sText);
        PCLUtility::AddTempLog(sText);
        AddTileUpdateLog(sText);
        component.AddLog(sText, 1);
        component.AddLogEx(failure);
        trace.AddLog(sText);
        trace.addException(failure);
        LogMessageJsonExAsynch(sText, failure);
    };
    tellEverySink("rtsp://admin:M4rk3r@cam/main?password=M4rk3r");
    tellEverySink("DESCRIBE / RTSP/1.0\r\nAuthorization: Basic M4rk3r\r\n");
    tellEverySink("<tt:User><tt:Password>M4rk3r</tt:Password></tt:User>");
    const QStringList delivered = Delivered();
    EXPECT_EQ(delivered.size(), 3);
    SetSettingValue(Settings::ServerAddress, "http://127.0.0.1:1");
    LogMessageJsonAsync("http://admin:M4rk3r@unsent");
    ASSERT_TRUE(WaitFor([] { return PeekSettingValue(Settings::LastUnsentReport).contains("unsent"); }));

    QStringList everything = delivered;
    everything << PCLUtility::GetLog() << PCLUtility::GetTempLog() << component.GetLog() << trace.GetLog();
    for (QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        everything << FileSystem::ReadFile(files.next());
    }
    EXPECT_THAT(everything, testing::Each(Not(Holds(sMarker))));
}

TEST_F(Reports, ACameraIsReportedWithoutTheMachineId) {
    ReportDeviceInfoAsync("Acme", {}, "Vaz");
    ASSERT_TRUE(server.WaitForRequests(1));
    const WebRequest request = server.Requests()[0];
    EXPECT_EQ(request.sTarget, "/Home/DeviceReport/NVT");
    EXPECT_THAT(request.sBody,
                Holds(QRegularExpression(
                    R"(^\{"App":"Vaz","HardwareID":"([0-9A-F]{2}-){31}[0-9A-F]{2}","Make":"Acme","Model":null\}$)")));
}

Task<> FailLaterAsync(ErrorKind kind, QString sMessage) {
    co_await Delay(0ms);
    throw Error(kind, sMessage);
}

TEST(Failures, TheKindDecidesBetweenLogAndReport) {
    ExpectedReports reports;
    Detach(FailLaterAsync(ErrorKind::Cancelled, "left"), "Exception from A():");
    Detach(FailLaterAsync(ErrorKind::Refused, "offline"), "Exception from B():");
    Detach(FailLaterAsync(ErrorKind::Other, ""), "Exception from C():");
    ASSERT_TRUE(WaitFor([&] { return reports.Count() > 0 && PCLUtility::GetLog().contains("offline"); }));
    LogMessageJsonExAsynch("No failure", nullptr);

    EXPECT_THAT(PCLUtility::GetLog(), Not(Holds("Exception from A():")));
    EXPECT_THAT(reports.All(),
                ElementsAre(Holds(QRegularExpression(
                                "^Exception from C\\(\\):\r\nError: null exception message\r\n Stack Trace:\r\n"
                                ".*FailLaterAsync.*\nType: Error\r\nCaller: TestBody\r\nCaller Line:\\d+\r\n"
                                "Caller File:.*tests/core/ReportsTest.cpp$")),
                            Holds("No failure\r\nCaller: TestBody\r\n")));
}

TEST(Failures, OneThatNobodyCaughtIsLoggedReportedAndOfferedAsAnEmail) {
    ExpectedReports reports;
    RecordedDialogs dialogs;
    FakeDesktop desktop;
    SetSettingValue(Settings::SupportEmailAddress, "help@example.org");
    InstallFailureHandler();

    Guarded([] { throw Error(ErrorKind::TimedOut, "no answer"); });
    Guarded([] { throw std::runtime_error("bad compression"); });
    Detach(FailLaterAsync(ErrorKind::Other, "it's #1 &bcc=x"));

    EXPECT_THAT(dialogs.Next(), Holds("it's #1 &bcc=x\r\n We apologize"));
    EXPECT_THAT(PCLUtility::GetLog(),
                testing::AllOf(Holds("no answer"), Holds("Unhandled exception: bad compression")));
    EXPECT_THAT(reports.All(), ElementsAre(Holds("From: ProcessUnhandledException")));
    ASSERT_TRUE(WaitFor([&] { return !desktop.launched.empty(); }));
    const QUrlQuery fields(desktop.launched[0]);
    EXPECT_EQ(fields.queryItems().size(), 3);
    EXPECT_THAT(fields.queryItemValue("body", QUrl::FullyDecoded), Holds("it's #1 &bcc=x\r\n Stack trace: "));

    dialogs.iButton = 1;
    ReportErrorAsync("Declined", nullptr, "Test");
    EXPECT_THAT(dialogs.Next(), Holds(" Error: Declined"));
    EXPECT_EQ(desktop.launched.size(), 1U);

    // Without a support address the failure is told, and no e-mail is offered that could only explain a setting.
    dialogs.iButton = 0;
    SetSettingValue(Settings::SupportEmailAddress, "");
    ReportErrorAsync("Unsent", nullptr, "Test");
    EXPECT_EQ(dialogs.Next(), "Error: Unsent");
    EXPECT_EQ(desktop.launched.size(), 1U);
}

}  // namespace
