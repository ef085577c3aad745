/*
 * Drives two web clients against a local server, then checks both the results and the requests
 * that the server recorded. A route stays in force until it is replaced, so the order of the steps
 * decides what each call meets.
 */
#include <gmock/gmock.h>

#include "core/Settings.h"
#include "extras/web/AthenaAPIConnection.h"
#include "extras/web/ShorvaleUtility.h"
#include "support/Failures.h"
#include "support/WebServer.h"

namespace {

TEST(AthenaAPIConnection, RenewsItsTokenOnceWhenRefused) {
    WebServer server;
    Utility::SetSettingValue<QString>("AthenaAPIAddress", server.Url("/").toString());
    server.Route("/oauth/token", {{"body", R"({"access_token": "fresh"})"}});
    // Refuses the new token too. The three requests are the refused call, the token and the second
    // call, so the client tries again once and then hands back the body of the refusal.
    server.Route("/v1/7/patients", {{"status", 401}, {"body", R"({"error": "refused"})"}});
    const auto api = std::make_shared<AthenaAPIConnection>("v1", "id", "secret", "7");
    const AthenaAPIConnection::Map form{{"name", "a b/c~"}};

    EXPECT_EQ(Await(api->POST("/patients/", form))["error"], "refused");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic aWQ6c2VjcmV0");
    EXPECT_EQ(requests[1].sBody, "grant_type=client_credentials");
    EXPECT_EQ(requests[2].Header("Authorization"), "Bearer fresh");
    EXPECT_EQ(requests[2].sBody, "name=a+b%2Fc%7E");

    server.Route("/v1/patients", {{"body", "[1]"}});
    // Without a practice the path loses that segment: /v1/patients instead of /v1/7/patients.
    api->PracticeID.clear();
    // The caller's header replaces the client's own token, although its name is written in lower
    // case.
    EXPECT_EQ(Await(api->GET("patients", AthenaAPIConnection::Map{{"q", "a b/c"}}, {{"authorization", "Mine"}})),
              Json::array({1}));
    EXPECT_EQ(server.Requests().back().sTarget, "/v1/patients?q=a+b%2Fc");
    EXPECT_EQ(server.Requests().back().Header("Authorization"), "Mine");

    // An answer without access_token is an error and leaves the earlier token in place.
    server.Route("/oauth/token", {{"body", "{}"}});
    EXPECT_EQ(FailureOf(api->authenticate()), ErrorKind::InvalidData);
    EXPECT_EQ(api->GetToken(), "fresh");
}

TEST(ShorvaleUtility, ReadsRecordsAndKeepsNamesInsideTheirSegment) {
    using namespace ShorvaleUtility;
    // Has to come before ActAsMakersServer: here the list is present but empty, while afterwards
    // an address without a route fails with NotFound.
    EXPECT_TRUE(Await(GetStationCodesAsync())->empty());
    WebServer server;
    server.ActAsMakersServer();
    EXPECT_EQ(FailureOf(GetStationCodesAsync()), ErrorKind::NotFound);

    server.Route("/Shorvale/api/NERRS/GetStationCodes", {{"body", R"([{"Latitude": 1.5, "Params_Reported": "a,b"}])"}});
    const auto station = Await(GetStationCodesAsync())->at(0);
    EXPECT_EQ(station.Latitude, 1.5);
    EXPECT_EQ(station.Params_Reported(), "a, b");
    server.Route("/Shorvale/api/NERRS/GetStationCodes", {{"body", R"([{"Latitude": "north"}])"}});
    EXPECT_EQ(FailureOf(GetStationCodesAsync()), ErrorKind::InvalidData);

    constexpr auto kLatest = "/Shorvale/api/NERRS/SingleParam/s/1/Temp";
    server.Route(kLatest, {{"body", R"([{"sValue": "4", "dtUTCDate": "2020-01-05T08:07:06"}])"}});
    // The record's time names no zone and is read as UTC.
    const QDateTime time({2020, 1, 5}, {8, 7, 6}, Qt::UTC);
    EXPECT_EQ(Await(GetLatestValueAsync("s", "Temp"))->dtUTCDate, time);
    // Two records instead of one, or a date that cannot be read, give an empty result and no
    // error.
    for (const auto* sBody : {"[{}, {}]", R"([{"dtUTCDate": "today"}])"}) {
        server.Route(kLatest, {{"body", sBody}});
        EXPECT_FALSE(Await(GetLatestValueAsync("s", "Temp"))) << sBody;
    }

    // Escaping keeps a/b in one segment and stops ? and # from starting a query or a fragment. The
    // times are written without colons, 08:07:06 as 080706.
    EXPECT_TRUE(Await(GetLatestSingleParamRangeAsync("a/b", time, time, "c?d#e"))->empty());
    EXPECT_EQ(server.Requests().back().sTarget,
              "/Shorvale/api/NERRS/SingleParamRange/a%2Fb/2020-01-05%20080706/2020-01-05%20080706/c%3Fd%23e");
}

}  // namespace
