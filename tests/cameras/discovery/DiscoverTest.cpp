#include "cameras/discovery/Discover.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <thread>

#include "platform/Async.h"
#include "support/Peer.h"
#include "support/Wait.h"

namespace {

using nlohmann::json;
using testing::Contains;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::Not;
using testing::UnorderedElementsAre;

json Camera(const std::string& sName, const std::string& sHost) {
    return {{"name", sName}, {"xaddrs", "http://" + sHost + "/onvif/device_service"}};
}

struct Discovery : testing::Test {
    void Start() {
        discover->StartDiscover([this](const auto& dd, const QString& sMessage) {
            EXPECT_NE(dd.has_value(), !sMessage.isNull());
            reports.push_back(dd ? dd->sName : sMessage);
        });
    }

    std::optional<Discover> discover{std::in_place};
    std::vector<QString> reports;
};

TEST_F(Discovery, FindsEachResponderOnce) {
    json printer = Camera("Printer", "10.77.0.30");
    printer["types"] = "tds:Device";
    Peer cameras("discovery_responder",
                 {{"cameras", {Camera("Front Door", "10.77.0.10"), printer, Camera("Yard", "10.77.0.11:8080")}}});
    Peer others("discovery_responder",
                {{"texts", json::array({"<broken", R"({"Type":"Quarnel","DeviceName":"P","IP":"10.77.0.20"})"})}});
    Start();

    json requests;
    ASSERT_TRUE(WaitFor([&] { return (requests = cameras.Call("requests")).size() >= 12 && reports.size() >= 3; }));
    EXPECT_THAT(reports, UnorderedElementsAre("Front Door", "Yard", "Quarnel P"));

    std::set<std::string> hosts, probeIds, resolveIds;
    for (const json& request : requests) {
        hosts.insert(request["host"]);
        if (request["action"] == "Resolve") {
            resolveIds.insert(request["id"]);
        } else {
            EXPECT_EQ(request["types"], "dp0:NetworkVideoTransmitter");
            EXPECT_TRUE(probeIds.insert(request["id"]).second);
        }
    }
    EXPECT_THAT(hosts, ElementsAre("10.77.0.1", "10.77.0.2"));
    EXPECT_EQ(resolveIds.size(), 1u);
}

TEST_F(Discovery, SaysThatNothingAnsweredAndStillTakesLateAnswers) {
    SetTimeScale(0.02);
    Peer responder("discovery_responder");
    Start();
    ASSERT_TRUE(WaitFor([&] { return reports.size() == 2 && !responder.Call("requests").empty(); }));

    responder.Call("answer_late", {{"camera", Camera("Late", "10.77.0.10")}});
    ASSERT_TRUE(WaitFor([&] { return reports.size() > 2; }));
    EXPECT_THAT(reports, ElementsAre("No devices have been discovered.", "No devices have been discovered.", "Late"));
}

TEST_F(Discovery, StoppingIsFinalAndLeavesTheLog) {
    EXPECT_TRUE(Await(Discover::GetDiscoveryLogAsync()).startsWith("Unable to find the discovery log file. Error: "));
    Peer responder("discovery_responder", {{"cameras", json::array({Camera("Yard", "10.77.0.10")})}});
    Start();
    ASSERT_TRUE(WaitFor([&] { return !reports.empty() && !responder.Call("requests").empty(); }));

    Await(discover->StopAsync());
    Start();
    responder.Call("answer_late", {{"camera", Camera("Late", "10.77.0.11")}});
    RunFor(300ms);
    EXPECT_THAT(reports, ElementsAre("Yard"));

    const QString sLog = Await(Discover::GetDiscoveryLogAsync());
    EXPECT_TRUE(sLog.contains("Discovery message received.") && sLog.contains("name/Yard")) << sLog.toStdString();
}

/// The time of the last entry of the log that contains the text, if it is the only one.
QDateTime TimeOfEntryWith(const QString& sLog, const QString& sText) {
    static const QRegularExpression stamp(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}):\r\n)");
    QDateTime time;
    for (auto match = stamp.globalMatch(sLog); match.hasNext();) {
        const auto entry = match.next();
        if (sLog.indexOf(sText, entry.capturedEnd()) < 0) break;
        time = QDateTime::fromString(entry.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
    }
    return time;
}

TEST_F(Discovery, ReadsAnswersWhileTheCallersThreadIsBusy) {
    Peer responder("discovery_responder");
    Start();
    ASSERT_TRUE(WaitFor([&] { return !responder.Call("requests").empty(); }));

    responder.Call("answer_late", {{"camera", Camera("Busy", "10.77.0.10")}});
    std::this_thread::sleep_for(1500ms);
    const QDateTime free = QDateTime::currentDateTime();
    ASSERT_TRUE(WaitFor([&] { return !reports.empty(); }));
    EXPECT_THAT(reports, ElementsAre("Busy"));

    Await(discover->StopAsync());
    const QString sLog = Await(Discover::GetDiscoveryLogAsync());
    const QDateTime read = TimeOfEntryWith(sLog, "name/Busy");
    ASSERT_TRUE(read.isValid()) << sLog.toStdString();
    EXPECT_LT(read, free.addMSecs(-500));
}

TEST_F(Discovery, TheCallbackMayDestroyTheSearch) {
    Peer responder("discovery_responder", {{"cameras", {Camera("A", "10.77.0.10"), Camera("B", "10.77.0.11")}}});
    discover->StartDiscover([this](const auto& dd, const QString&) {
        discover.reset();
        reports.push_back(dd->sName);
    });
    ASSERT_TRUE(WaitFor([&] { return !reports.empty(); }));
    RunFor(300ms);
    EXPECT_EQ(reports.size(), 1u);
}

/// The threads of this process that have the name.
int ThreadsNamed(const QByteArray& sName) {
    int iCount = 0;
    for (const QString& sTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name("/proc/self/task/" + sTask + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == sName) ++iCount;
    }
    return iCount;
}

TEST_F(Discovery, LeavingDuringAFloodEndsTheSearch) {
    Peer flood("discovery_responder", {{"flood", {{"count", 3000}, {"size", 1500}}}});
    const int iThreads = ThreadsNamed("stream");
    Start();
    ASSERT_TRUE(WaitFor([&] { return reports.size() >= 20; }));
    ASSERT_EQ(ThreadsNamed("stream"), iThreads + 1);

    // As a page that is left, or the program as it quits: the search goes while the answers still come.
    Detach(discover->StopAsync());
    discover.reset();
    const auto iReported = reports.size();
    Await(PendingWork::AllDoneAsync());
    EXPECT_EQ(ThreadsNamed("stream"), iThreads);
    RunFor(300ms);
    EXPECT_EQ(reports.size(), iReported);
    EXPECT_TRUE(Await(Discover::GetDiscoveryLogAsync()).contains("name/Flood"));
}

TEST_F(Discovery, KeepsABoundedShareOfAFlood) {
    constexpr int kKept = 256;
    // A busy machine takes a while over the flood: the search goes on probing until the rounds below have come.
    SetTimeScale(4);
    json huge = Camera("Huge", "10.77.0.40");
    huge["location"] = std::string(16 * 1024, 'x');
    Peer flood("discovery_responder", {{"flood", {{"count", kKept + 44}, {"size", 1500}}}, {"cameras", {huge}}});
    Start();
    ASSERT_TRUE(WaitFor([&] { return std::ssize(reports) >= kKept; }));
    // Every probe is answered by all of them, so these rounds bring what was dropped on the way.
    const auto iAnswered = flood.Call("requests").size();
    ASSERT_TRUE(WaitFor([&] { return flood.Call("requests").size() >= iAnswered + 6; }));
    EXPECT_EQ(std::ssize(reports), kKept);
    EXPECT_THAT(reports, Not(Contains("Huge")));

    Await(discover->StopAsync());
    const std::string sLog = Await(Discover::GetDiscoveryLogAsync()).toStdString();
    EXPECT_THAT(sLog, ContainsRegex("Answers dropped: [1-9][0-9]* of devices beyond the 256 that a search keeps, "
                                    "[1-9][0-9]* longer than 16384 bytes."));
    EXPECT_LT(sLog.size(), 210'000u);
}

TEST_F(Discovery, TakesTheNewestAnswerOfAnEndpoint) {
    json camera = Camera("Old", "10.77.0.10");
    camera["endpoint"] = "urn:uuid:6d1bd3ce-5e84-4d0a-9d7e-4a4f5e3a0c11";
    Peer responder("discovery_responder");
    std::vector<std::string> addresses;
    discover->StartDiscover([&](const auto& dd, const QString&) {
        if (dd) addresses.push_back((dd->sxAddresses + ' ' + dd->Key()).toStdString());
    });
    ASSERT_TRUE(WaitFor([&] { return !responder.Call("requests").empty(); }));
    responder.Call("answer_late", {{"camera", camera}});
    ASSERT_TRUE(WaitFor([&] { return !addresses.empty(); }));

    camera["name"] = "New";
    camera["xaddrs"] = "http://10.77.0.12/onvif/device_service";
    responder.Call("answer_late", {{"camera", camera}});
    responder.Call("answer_late", {{"camera", camera}});
    ASSERT_TRUE(WaitFor([&] { return addresses.size() > 1; }));
    const std::string sEndpoint = camera["endpoint"];
    EXPECT_THAT(addresses, ElementsAre("http://10.77.0.10/onvif/device_service " + sEndpoint,
                                       "http://10.77.0.12/onvif/device_service " + sEndpoint));
}

TEST_F(Discovery, TellsItsCallerWhenThereIsNoNetwork) {
    ASSERT_EQ(std::system("PATH=$PATH:/usr/sbin:/sbin ip link delete kv0"), 0);
    Start();
    ASSERT_TRUE(WaitFor([&] { return !reports.empty(); }));
    EXPECT_THAT(reports, ElementsAre("Discovery failed"));
}

}  // namespace
