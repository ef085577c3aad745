#include <functional>

#include "core/Log.h"
#include "core/Strings.h"
#include "onvif/AllClients.h"
#include "onvif/Samples.h"
#include "onvif/soap/Trouble.h"
#include "platform/Async.h"
#include "platform/logins/LogInRefusals.h"
#include "support/ExpectedReports.h"
#include "support/Refusals.h"
#include "support/SimulatedDevice.h"
#include "support/Wait.h"

using namespace onvif;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

template <typename Client>
Client Connect(const SimulatedDevice& device, const QString& sService, std::chrono::seconds clockOffset = 0s) {
    return Client(device.ServiceAddress(sService), SimulatedDevice::kUser, SimulatedDevice::kPassword,
                  QDateTime::currentDateTimeUtc().addSecs(clockOffset.count()));
}

QStringList Arguments(const DeviceRequest& request) {
    QStringList leaves;
    for (const auto& [sPath, sValue] : request.arguments) leaves.append(sPath + '=' + sValue);
    return leaves;
}

TEST(Exchange, StampsFollowTheDevicesClock) {
    qputenv("TZ", "JST-9");
    SimulatedDevice device(nlohmann::json{{"clock_offset", 3600}});

    const auto unadjusted = Connect<DeviceClient>(device, "device");
    EXPECT_TRUE(Await(unadjusted.GetSystemDateAndTimeAsync())->UTCDateTime);
    EXPECT_FALSE(Await(unadjusted.GetDeviceInformationAsync()));
    EXPECT_EQ(unadjusted.sONVIFCallError(), "xeResponseParameter is null for GetDeviceInformationAsync");

    // The device refuses a nonce that it has seen.
    device.ClearRequests();
    const auto adjusted = Connect<DeviceClient>(device, "device", 1h);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Await(adjusted.GetDeviceInformationAsync())->Manufacturer, "Acme");
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST(Exchange, ACallWhoseCallerHasGoneWhileItWaitsForItsTurnIsNotSent) {
    SimulatedDevice device;
    const QString sMedia = device.ServiceAddress("media");
    // A log-in under way at a service that has not taken the credentials yet: the next waits for its verdict.
    auto underWay = LogInRefusals::Attempt::Begin(
        LogInRefusals::LogInOf(QUrl(sMedia), SimulatedDevice::kUser, SimulatedDevice::kPassword));
    ASSERT_TRUE(underWay.IsValid());
    auto left = Connect<MediaClient>(device, "media");
    const CancelToken gone;
    left.SetCancel(gone);
    auto leftAsking = left.GetProfilesAsync();
    const auto stays = Connect<MediaClient>(device, "media");
    auto staysAsking = stays.GetProfilesAsync();
    ASSERT_FALSE(leftAsking.isReady());

    gone.Cancel();
    EXPECT_FALSE(Await(std::move(leftAsking)));
    EXPECT_FALSE(left.IsRefused());
    underWay.Accepted();
    EXPECT_TRUE(Await(std::move(staysAsking)));
    EXPECT_EQ(device.Requests("GetProfiles").size(), 1u);
}

TEST(Exchange, CredentialsMayHoldAnyCharacterAndThePasswordStaysHere) {
    SimulatedDevice device(nlohmann::json{{"user", "a&b <%3>"}, {"password", "pässword<"}});
    PCLUtility::StartLogging();
    const DeviceClient client(device.ServiceAddress("device"), "a&b <%3>", "pässword<",
                              QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(Await(client.GetScopesAsync()));
    EXPECT_THAT(device.Requests().at(0).sEnvelope.toStdString(), Not(HasSubstr("pässword")));
    EXPECT_THAT(PCLUtility::GetLog().toStdString(),
                testing::AllOf(HasSubstr("Sending ONVIF command GetScopes"), HasSubstr("GetScopesResponse"),
                               Not(HasSubstr("pässword"))));
}

TEST(Exchange, ATextThatXmlCannotCarryIsRefusedBeforeSending) {
    SimulatedDevice device;
    const auto ptz = [&](const QString& sUserName) {
        return PTZClient(device.ServiceAddress("ptz"), sUserName, SimulatedDevice::kPassword,
                         QDateTime::currentDateTimeUtc());
    };
    const std::pair<QString, QString> refused[] = {
        {"ad\x01min", "The user name holds the character U+0001, which cannot be sent to a device."},
        {QString("ad") + QChar(0xFFFF) + "min",
         "The user name holds the character U+FFFF, which cannot be sent to a device."},
    };
    for (const auto& [sUserName, sError] : refused) {
        const auto client = ptz(sUserName);
        EXPECT_TRUE(Await(client.SetPresetAsync("main", "Gate", {})).isNull());
        EXPECT_EQ(client.sONVIFCallError(), sError);
    }
    const auto client = ptz(SimulatedDevice::kUser);
    EXPECT_TRUE(Await(client.SetPresetAsync("main", "Ga\x1bte", {})).isNull());
    EXPECT_EQ(client.sONVIFCallError(), "A value holds the character U+001B, which cannot be sent to a device.");
    EXPECT_EQ(device.Requests().size(), 0u);

    // Tab, line feed and carriage return are allowed.
    EXPECT_FALSE(Await(client.SetPresetAsync("main", "Gate\t1\r\n", {})).isEmpty());
    EXPECT_EQ(device.Requests().at(0).Argument("PresetName"), "Gate\t1\r\n");
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST(Exchange, AbsentParametersAndAZeroZoomAreLeftOut) {
    SimulatedDevice device;
    const auto ptz = Connect<PTZClient>(device, "ptz");
    const auto move = [&](float fZoom) {
        return Await(ptz.ContinuousMoveAsync({"main", PTZSpeed{Vector2D{0, 0.5f}, Vector1D{fZoom}}}));
    };
    EXPECT_TRUE(move(-0.0f));
    EXPECT_TRUE(move(0.25f));
    EXPECT_TRUE(Await(ptz.GotoPresetAsync("main", "1", {})));
    EXPECT_FALSE(Await(ptz.SetPresetAsync("main", "Gate", {})).isEmpty());

    const auto requests = device.Requests();
    const QStringList panTilt{"ProfileToken=main", "Velocity/PanTilt/@x=0", "Velocity/PanTilt/@y=0.5"};
    EXPECT_EQ(Arguments(requests.at(0)), panTilt);
    EXPECT_EQ(Arguments(requests.at(1)), panTilt + QStringList{"Velocity/Zoom/@x=0.25"});
    EXPECT_EQ(Arguments(requests.at(2)), (QStringList{"ProfileToken=main", "PresetToken=1"}));
    EXPECT_EQ(Arguments(requests.at(3)), (QStringList{"ProfileToken=main", "PresetName=Gate"}));
}

TEST(Exchange, AConfigurationCanBeReadChangedAndSentBack) {
    SimulatedDevice device(nlohmann::json{{"variant", "media2"}});
    const auto media = Connect<MediaClient>(device, "media");
    auto encoder = Await(media.GetProfileAsync("main"))->VideoEncoderConfiguration;
    encoder->RateControl->FrameRateLimit = 12;
    EXPECT_TRUE(Await(media.SetVideoEncoderConfigurationAsync(encoder, true)));

    const auto profiles = Await(Connect<Media2Client>(device, "media2").GetProfilesAsync({}, {"All"}))->Profiles;
    EXPECT_EQ(profiles.at(0).Configurations->VideoEncoder->RateControl->FrameRateLimit, 12);
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST(Exchange, VendorXmlGoesBackToTheDeviceAsItCame) {
    SimulatedDevice device;
    const auto media = Connect<MediaClient>(device, "media");
    const QString sNote = R"(<v:Note xmlns:v="urn:v">one <v:b>two</v:b> three<v:c/>four</v:Note>)";
    device.Answer(
        {"GetVideoEncoderConfiguration", 1},
        Envelope("<trt:GetVideoEncoderConfigurationResponse><trt:Configuration token=\"EncoderMain\">"
                 "<tt:Name>Main</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>"
                 "<tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution>"
                 "<tt:Quality>4</tt:Quality><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>"
                 "<tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>1</tt:TTL>"
                 "<tt:AutoStart>false</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout>" +
                 sNote + "</trt:Configuration></trt:GetVideoEncoderConfigurationResponse>"));

    const auto encoder = Await(media.GetVideoEncoderConfigurationAsync("EncoderMain"));
    ASSERT_TRUE(encoder);
    EXPECT_TRUE(Await(media.SetVideoEncoderConfigurationAsync(encoder, true)));
    EXPECT_THAT(device.Requests("SetVideoEncoderConfiguration").at(0).sEnvelope.toStdString(),
                HasSubstr(sNote.toStdString()));
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST(Exchange, RequestsThatStartTogetherWithAWrongPasswordAreRefusedFourTimesAtMost) {
    SimulatedDevice device;
    const DeviceClient client(device.ServiceAddress("device"), SimulatedDevice::kUser, "wrong",
                              QDateTime::currentDateTimeUtc());
    std::vector<Task<Nullable<GetDeviceInformationResponse>>> asking;
    for (int i = 0; i < 6; ++i) asking.push_back(client.GetDeviceInformationAsync());
    for (auto& task : asking) EXPECT_FALSE(Await(std::move(task)));
    const auto requests = device.Requests();
    EXPECT_EQ(std::ranges::count_if(requests, [](const DeviceRequest& r) { return !r.sDenial.isEmpty(); }),
              LogInRefusals::kMax);
    EXPECT_EQ(std::ranges::count(requests, true, &DeviceRequest::bHasCredentials), LogInRefusals::kMax);
    // The clock is asked without credentials, so nothing holds it back.
    EXPECT_TRUE(Await(client.GetSystemDateAndTimeAsync()));
}

/// The refused log-ins of the device's account.
int RefusedOf(const SimulatedDevice& device) {
    return RefusalsOf(LogInRefusals::LogInOf(QUrl(device.ServiceAddress("device")), SimulatedDevice::kUser,
                                             SimulatedDevice::kPassword)
                          .account);
}

/// The questions that settled refusals, and GetDeviceInformation asked otherwise with the credentials; not the one
/// without, which tells whether the device's answers show a password to be right.
std::vector<DeviceRequest> Questions(SimulatedDevice& device) {
    auto requests = device.Requests("GetDeviceInformation");
    std::erase_if(requests, [](const DeviceRequest& request) { return !request.bHasCredentials; });
    return requests;
}

QString NotAuthorized() {
    return Envelope(
        R"(<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value xmlns:ter="http://www.onvif.org/ver10/error">)"
        R"(ter:NotAuthorized</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang="en">Sender not authorized</s:Text>)"
        R"(</s:Reason></s:Fault>)");
}

bool Move(const PTZClient& ptz) {
    return Await(ptz.ContinuousMoveAsync({"main", PTZSpeed{Vector2D{0.5f, 0}, {}}}));
}

/// Asks `iTimes` to move the head, which the account may not do: each fails, and none is taken for a wrong password.
void ExpectMovesRefusedForWantOfARight(const PTZClient& ptz, int iTimes) {
    for (int i = 0; i < iTimes; ++i) {
        EXPECT_FALSE(Move(ptz)) << i;
        EXPECT_FALSE(ptz.IsRefused()) << i;
    }
}

PTZClient PTZWith(const SimulatedDevice& device, const QString& sPassword) {
    return PTZClient(device.ServiceAddress("ptz"), SimulatedDevice::kUser, sPassword, QDateTime::currentDateTimeUtc());
}

int RefusedOf(const SimulatedDevice& device, const QString& sPassword) {
    return RefusalsOf(
        LogInRefusals::LogInOf(QUrl(device.ServiceAddress("ptz")), SimulatedDevice::kUser, sPassword).account);
}

TEST(Exchange, ANotAuthorizedIsSettledByAskingForTheDeviceInformationWithTheSameCredentials) {
    // A User-level account: its password is right, but it may not move the head nor read Media 2 profiles.
    SimulatedDevice device{{{"variant", "media2"}, {"rights", "user"}}};
    const auto ptz = Connect<PTZClient>(device, "ptz");
    ExpectMovesRefusedForWantOfARight(ptz, 10);
    const auto media2 = Connect<Media2Client>(device, "media2");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Await(media2.GetProfilesAsync({}, {})));
        EXPECT_EQ(media2.sONVIFCallError(), "xeResponseParameter is null for GetProfilesAsync");
    }
    // Each refusal would be one more failed log-in in the camera's log.
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 1);
    EXPECT_EQ(device.Count("media2.GetProfiles").iRequests, 1);
    EXPECT_EQ(Questions(device).size(), 2u);
    EXPECT_EQ(RefusedOf(device), 0);
    EXPECT_TRUE(Await(media2.GetVideoEncoderConfigurationsAsync()));

    // Another password is asked anew. The device refuses it both times: two refusals.
    const auto wrong = PTZWith(device, "wrong");
    EXPECT_FALSE(Move(wrong));
    EXPECT_TRUE(wrong.IsRefused());
    EXPECT_EQ(RefusedOf(device, "wrong"), 2);
    // Without a verdict on the question, credentials that the device has never taken are refused all the same, as
    // where nothing would prove them.
    const auto other = PTZWith(device, "other");
    device.HangUp({"GetDeviceInformation", 1});
    EXPECT_FALSE(Move(other));
    EXPECT_TRUE(other.IsRefused());
    EXPECT_EQ(RefusedOf(device, "other"), 1);
    EXPECT_FALSE(Move(other));
    EXPECT_EQ(RefusedOf(device, "other"), 3);
    // Where it has taken them, the refusal is a log-in without a verdict: not told as a refusal, but counted.
    device.HangUp({"GetDeviceInformation", 1});
    EXPECT_FALSE(Await(ptz.StopAsync("main", true, true)));
    EXPECT_FALSE(ptz.IsRefused());
    EXPECT_EQ(RefusedOf(device, SimulatedDevice::kPassword), 0);
    const auto right =
        LogInRefusals::LogInOf(QUrl(device.ServiceAddress("ptz")), SimulatedDevice::kUser, SimulatedDevice::kPassword);
    EXPECT_EQ(LogInRefusals::HoldOf(right), LogInRefusals::Hold::None);
    EXPECT_EQ(device.Count("ptz.Stop").iRequests, 1);
    EXPECT_EQ(Questions(device).size(), 6u);
    // A device that answers the question with neither: the refusal stands, so that a wrong password has its limit.
    const auto third = PTZWith(device, "third");
    device.Answer({"GetDeviceInformation", 1}, "<html><body>Error 404: Not Found</body></html>", 404);
    EXPECT_FALSE(Move(third));
    EXPECT_TRUE(third.IsRefused());
    EXPECT_EQ(RefusedOf(device, "third"), 1);
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 5);
}

TEST(Exchange, TheQuestionGoesToTheDevicesOwnDeviceService) {
    // The services sit at paths of their own, so that none is at the standard path beside the head's service.
    SimulatedDevice device{{{"rights", "user"}, {"service_path", "/cam/{name}"}}};
    PTZClient ptz("http://" + device.Address() + "/cam/ptz", SimulatedDevice::kUser, SimulatedDevice::kPassword,
                  QDateTime::currentDateTimeUtc());
    ptz.SetDeviceServiceAddress("http://" + device.Address() + "/cam/device");
    ExpectMovesRefusedForWantOfARight(ptz, 2);
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 1);
    // Asked once without credentials, to learn that the device refuses that to anyone, then with them.
    const auto questions = device.Requests("GetDeviceInformation");
    const auto anonymous = device.AnonymousRequests("GetDeviceInformation");
    ASSERT_EQ(questions.size(), 1u);
    ASSERT_EQ(anonymous.size(), 1u);
    EXPECT_EQ(anonymous[0].sPath, "/cam/device");
    EXPECT_EQ(questions[0].sPath, "/cam/device");
    EXPECT_EQ(questions[0].sDenial, "");
    EXPECT_EQ(RefusedOf(device), 0);
}

TEST(Exchange, RequestsRefusedTogetherAskOnce) {
    // Four or more under way at once would leave no room for the question, should the password be wrong.
    for (const int iTogether : {3, 4, 6}) {
        for (const bool bRightPassword : {true, false}) {
            SCOPED_TRACE(QString("%1 together, %2")
                             .arg(iTogether)
                             .arg(bRightPassword ? "a right that the account lacks" : "a wrong password")
                             .toStdString());
            SimulatedDevice device{{{"rights", "user"}}};
            const QString sPassword = bRightPassword ? SimulatedDevice::kPassword : "wrong";
            std::vector<PTZClient> clients;
            for (int i = 0; i < iTogether; ++i) clients.push_back(PTZWith(device, sPassword));
            device.Delay({"ContinuousMove"}, 200ms);  // so that they are under way together
            std::vector<Task<bool>> moving;
            for (const auto& ptz : clients)
                moving.push_back(ptz.ContinuousMoveAsync({"main", PTZSpeed{Vector2D{0.5f, 0}, {}}}));
            for (auto& task : moving) EXPECT_FALSE(Await(std::move(task)));
            for (const auto& ptz : clients) EXPECT_EQ(ptz.IsRefused(), !bRightPassword);
            // Those that the question's refusal answered were not sent: the account may have a try left.
            EXPECT_FALSE(Move(clients[0]));
            EXPECT_EQ(clients[0].IsRefused(), !bRightPassword);
            EXPECT_EQ(RefusedOf(device, sPassword), bRightPassword ? 0 : LogInRefusals::kMax);
            EXPECT_EQ(device.Count().iRefused, bRightPassword ? 0 : LogInRefusals::kMax);
            if (bRightPassword) EXPECT_EQ(Questions(device).size(), 1u);
            LogInRefusals::ForgetAll();
        }
    }
}

TEST(Exchange, AUserLevelAccountBesideANeighbourThatRefusesTheSameCredentialsIsAskedItsOwnQuestion) {
    // Two devices behind one host with the same user name and password: A's password has changed on A, and B is a
    // User-level account with the right one. A's refusals leave B's service its own try.
    for (const bool bAcceptedFirst : {true, false}) {
        SCOPED_TRACE(bAcceptedFirst ? "B accepted first" : "B not yet accepted");
        LogInRefusals::ForgetAll();
        SimulatedDevice a;
        SimulatedDevice b{{{"variant", "media2"}, {"rights", "user"}}};
        const auto aDevice = Connect<DeviceClient>(a, "device");
        const auto bDevice = Connect<DeviceClient>(b, "device");
        EXPECT_TRUE(Await(aDevice.GetDeviceInformationAsync()));
        if (bAcceptedFirst) EXPECT_TRUE(Await(bDevice.GetDeviceInformationAsync()));
        a.SetPassword("changed on the camera");
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(Await(aDevice.GetDeviceInformationAsync()));
        EXPECT_TRUE(aDevice.IsRefused());

        const auto bPTZ = Connect<PTZClient>(b, "ptz");
        const auto bMedia2 = Connect<Media2Client>(b, "media2");
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(Move(bPTZ));
            EXPECT_FALSE(bPTZ.IsRefused());
            EXPECT_FALSE(Await(bMedia2.GetProfilesAsync({}, {})));
            EXPECT_FALSE(bMedia2.IsRefused());
        }
        EXPECT_TRUE(Await(bDevice.GetDeviceInformationAsync()));
        EXPECT_TRUE(Await(bMedia2.GetVideoEncoderConfigurationsAsync()));
        EXPECT_EQ(b.Count("ContinuousMove").iRequests, 1);
        EXPECT_EQ(b.Count().iRefused, 0);
        EXPECT_EQ(LogInRefusals::HoldOf(LogInRefusals::LogInOf(QUrl(b.ServiceAddress("ptz")), SimulatedDevice::kUser,
                                                               SimulatedDevice::kPassword)),
                  LogInRefusals::Hold::None);
        EXPECT_EQ(a.Count().iRefused, LogInRefusals::kMax);
    }
}

/// A device that answers GetDeviceInformation to anyone tells nothing of the password by that answer: a refusal of
/// another request then stands, although the device answers the question.
TEST(Exchange, WhereTheDeviceAnswersAnyoneARefusalStands) {
    SimulatedDevice device{{{"open_device_information", true}}};
    const auto information = PTZWith(device, "wrong");
    const DeviceClient client(device.ServiceAddress("device"), SimulatedDevice::kUser, "wrong",
                              QDateTime::currentDateTimeUtc());
    for (int i = 0; i < 6; ++i) {
        // Until the account has had its refusals; then nothing goes with those credentials.
        EXPECT_EQ(Await(client.GetDeviceInformationAsync()).has_value(), i < LogInRefusals::kMax);
        EXPECT_EQ(client.IsRefused(), i >= LogInRefusals::kMax);
        EXPECT_FALSE(Move(information));
        EXPECT_TRUE(information.IsRefused());
    }
    EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
    EXPECT_FALSE(LogInRefusals::IsAccepted(
        LogInRefusals::LogInOf(QUrl(device.ServiceAddress("device")), SimulatedDevice::kUser, "wrong")));
    // Asked once without credentials, and never again in this run.
    EXPECT_EQ(device.Requests("GetDeviceInformation").size() - Questions(device).size(), 1u);
}

/// Where the device answers GetDeviceInformation to anyone, an answer to another request that it refuses without
/// credentials has shown them to be right, and is what settles a refusal.
TEST(Exchange, WhereTheDeviceAnswersAnyoneAnAnswerThatProvedThePasswordSettlesARefusal) {
    SimulatedDevice device{{{"variant", "media2"}, {"rights", "user"}, {"open_device_information", true}}};
    EXPECT_TRUE(Await(Connect<DeviceClient>(device, "device").GetDeviceInformationAsync()));
    const auto media = Connect<MediaClient>(device, "media");
    EXPECT_TRUE(Await(media.GetProfilesAsync()));
    ExpectMovesRefusedForWantOfARight(Connect<PTZClient>(device, "ptz"), 4);
    const auto media2 = Connect<Media2Client>(device, "media2");
    EXPECT_FALSE(Await(media2.GetProfilesAsync({}, {})));
    EXPECT_FALSE(media2.IsRefused());
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 1);
    EXPECT_EQ(device.Count().iUnauthorized, 2);
    EXPECT_EQ(RefusedOf(device), 0);
    EXPECT_TRUE(LogInRefusals::IsAccepted(LogInRefusals::LogInOf(QUrl(device.ServiceAddress("ptz")),
                                                                 SimulatedDevice::kUser, SimulatedDevice::kPassword)));
    // Each refusal was settled by asking for the profiles again: once without credentials, to learn that the answer
    // proves them, then once with them, and once more for each refusal.
    EXPECT_EQ(device.AnonymousRequests("media.GetProfiles").size(), 1u);
    EXPECT_EQ(device.Requests("media.GetProfiles").size(), 3u);
    EXPECT_THAT(Questions(device), testing::SizeIs(1));

    // A wrong password is refused everywhere, and nothing has proved it: its refusals stand, and count.
    const auto wrong = PTZWith(device, "wrong");
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Move(wrong));
        EXPECT_TRUE(wrong.IsRefused());
    }
    EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
}

/// A fresh run whose first request with the credentials is refused, at a device that answers GetDeviceInformation to
/// anyone: nothing has proved the password yet, so the profiles of the Media service, which any account that may
/// watch may read and which the device refuses to anyone, settle the refusal.
TEST(Exchange, WhereNothingHasProvedThePasswordYetTheProfilesSettleARefusal) {
    SimulatedDevice device{{{"rights", "user"}, {"open_device_information", true}}};
    const auto media = Connect<MediaClient>(device, "media");
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Await(media.GetSnapshotUriAsync("main"))) << i;
        EXPECT_FALSE(media.IsRefused()) << i;
    }
    // A PTZ refusal is settled at the Media service that the device's requests went to.
    ExpectMovesRefusedForWantOfARight(Connect<PTZClient>(device, "ptz"), 2);
    EXPECT_EQ(device.Count("GetSnapshotUri").iRequests, 1);
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 1);
    EXPECT_EQ(device.Count().iRefused, 0);
    EXPECT_EQ(RefusedOf(device), 0);
    // Learnt once without credentials, then asked once with them in each round of refusals.
    EXPECT_EQ(device.AnonymousRequests("media.GetProfiles").size(), 1u);
    EXPECT_EQ(device.Requests("media.GetProfiles").size(), 2u);
    EXPECT_TRUE(Await(media.GetProfilesAsync()));

    // A wrong password is refused by the profiles too: its refusals count, up to the limit.
    const MediaClient wrong(device.ServiceAddress("media"), SimulatedDevice::kUser, "wrong",
                            QDateTime::currentDateTimeUtc());
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Await(wrong.GetSnapshotUriAsync("main"))) << i;
        EXPECT_TRUE(wrong.IsRefused()) << i;
    }
    EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
}

/// Where the count has room for only the request or its question, the question goes first, and only where its answer
/// proves the password.
TEST(Exchange, AQuestionAskedFirstIsOneThatProvesThePassword) {
    // Another device behind the same address has had the account's refusals, so that a service of this one gets one
    // try at a time; and this one tells what it is to anyone.
    SimulatedDevice a;
    SimulatedDevice b{{{"open_device_information", true}}};
    const auto client = [](const SimulatedDevice& device) {
        return DeviceClient(device.ServiceAddress("device"), SimulatedDevice::kUser, "wrong",
                            QDateTime::currentDateTimeUtc());
    };
    for (int i = 0; i < LogInRefusals::kMax; ++i) EXPECT_FALSE(Await(client(a).GetDeviceInformationAsync()));
    const auto scopes = client(b);
    EXPECT_FALSE(Await(scopes.GetScopesAsync()));
    EXPECT_TRUE(scopes.IsRefused());
    EXPECT_EQ(b.Count().iRefused, 1);
    EXPECT_FALSE(LogInRefusals::IsAccepted(
        LogInRefusals::LogInOf(QUrl(b.ServiceAddress("device")), SimulatedDevice::kUser, "wrong")));
}

/// A device that answers requests to anyone answers them whatever password they carry.
TEST(Exchange, AnAnswerToAnyoneTakesNoPassword) {
    SimulatedDevice device{{{"open_device_information", true}, {"open_operations", {"GetProfiles"}}}};
    const MediaClient media(device.ServiceAddress("media"), SimulatedDevice::kUser, "wrong",
                            QDateTime::currentDateTimeUtc());
    const auto ptz = PTZWith(device, "wrong");
    for (int i = 0; i < 6; ++i) {
        Await(media.GetProfilesAsync());
        EXPECT_FALSE(Move(ptz));
        EXPECT_TRUE(ptz.IsRefused());
    }
    EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
    EXPECT_FALSE(LogInRefusals::IsAccepted(
        LogInRefusals::LogInOf(QUrl(device.ServiceAddress("media")), SimulatedDevice::kUser, "wrong")));
}

/// Where the device refuses GetDeviceInformation without credentials, it is the question, and an answer to it that
/// gives no verdict leaves a refusal counting as a log-in without one.
TEST(Exchange, AQuestionWithoutAVerdictLeavesTheRefusalCounting) {
    const std::pair<const char*, int> answers[] = {
        {"", 500}, {"<html><body>Internal error</body></html>", 500}, {"", 200}};
    for (const auto& [sBody, iStatus] : answers) {
        SCOPED_TRACE(QString("HTTP %1 \"%2\"").arg(iStatus).arg(sBody).toStdString());
        LogInRefusals::ForgetAll();
        SimulatedDevice device;
        device.Answer({"GetDeviceInformation"}, sBody, iStatus);
        // Ten starts, each asking what the device is as the set-up does, with a wrong password.
        bool bRefused = false;
        for (int i = 0; i < 10; ++i) {
            const DeviceClient client(device.ServiceAddress("device"), SimulatedDevice::kUser, "wrong",
                                      QDateTime::currentDateTimeUtc());
            EXPECT_FALSE(Await(client.GetDeviceInformationAsync()));
            bRefused = client.IsRefused();
            if (!bRefused) EXPECT_FALSE(Await(client.GetScopesAsync()));
            bRefused = bRefused || client.IsRefused();
        }
        EXPECT_TRUE(bRefused);
        EXPECT_LE(device.Count().iRefused, LogInRefusals::kMax);
    }
}

/// A request without credentials that the device leaves without a verdict (a server's failure, an empty answer, a
/// hang-up) has shown nothing of its answers: it is sent again at the next refusal, and the device's question then
/// settles it.
TEST(Exchange, ARequestWithoutCredentialsThatGotNoVerdictIsAskedAgain) {
    const std::function<void(SimulatedDevice&, const SimulatedDevice::Match&)> silences[] = {
        [](SimulatedDevice& device, const SimulatedDevice::Match& match) { device.Answer(match, "", 500); },
        [](SimulatedDevice& device, const SimulatedDevice::Match& match) {
            device.Answer(match, "<html><body>Internal error</body></html>", 503);
        },
        [](SimulatedDevice& device, const SimulatedDevice::Match& match) { device.Answer(match, "", 200); },
        [](SimulatedDevice& device, const SimulatedDevice::Match& match) { device.HangUp(match); },
    };
    for (std::size_t i = 0; i < std::size(silences); ++i) {
        SCOPED_TRACE(i);
        LogInRefusals::ForgetAll();
        SimulatedDevice device;
        silences[i](device, {"GetDeviceInformation", 1, {}, true});
        const auto wrong = PTZWith(device, "wrong");
        for (int iMove = 0; iMove < 6; ++iMove) {
            EXPECT_FALSE(Move(wrong));
            EXPECT_TRUE(wrong.IsRefused());
        }
        EXPECT_EQ(device.AnonymousRequests("GetDeviceInformation").size(), 2u);
        EXPECT_THAT(Questions(device), Not(IsEmpty()));
        EXPECT_LE(device.Count().iRefused, LogInRefusals::kMax);
    }
}

TEST(Exchange, OnlyARefusalRefusesTheCredentialsAndOnlyAnAnswerTakesThem) {
    SimulatedDevice device;
    const auto client = Connect<DeviceClient>(device, "device");
    device.Answer({"GetDeviceInformation", 1}, NotAuthorized(), 400);
    EXPECT_FALSE(Await(client.GetDeviceInformationAsync()));
    EXPECT_EQ(RefusedOf(device), 1);
    EXPECT_TRUE(client.IsRefused());

    // These say nothing of the credentials, and none of them is the answer that would show them to be right.
    const std::function<void()> silent[] = {
        [&] { device.Answer({"GetScopes", 1}, "<html><body>403 Forbidden</body></html>", 403); },
        [&] {
            device.Answer({"GetScopes", 1},
                          Envelope("<s:Fault><s:Code><s:Value>s:Receiver</s:Value></s:Code>"
                                   "<s:Reason><s:Text>Busy</s:Text></s:Reason></s:Fault>"),
                          503);
        },
        [&] { device.HangUp({"GetScopes", 1}); },
        [&] {
            // Only this request is to time out: on a loaded machine, a short time-out would also end the others.
            SetTimeScale(0.005);
            device.Stall({"GetScopes", 1});
        },
    };
    for (const auto& answer : silent) {
        answer();
        EXPECT_FALSE(Await(client.GetScopesAsync()));
        SetTimeScale(1);
        EXPECT_FALSE(client.IsRefused());
        EXPECT_EQ(RefusedOf(device), 1);
        device.Behave();
        SetTimeScale(1);
    }
    EXPECT_EQ(device.Requests("GetScopes").size(), 4u);

    EXPECT_TRUE(Await(client.GetScopesAsync()));
    EXPECT_EQ(RefusedOf(device), 0);
}

TEST(Exchange, APasswordChangedOnTheDeviceIsRefusedFourTimesAtMostAlthoughTheServiceTookItBefore) {
    SimulatedDevice device;
    const auto client = Connect<DeviceClient>(device, "device");
    const auto media = Connect<MediaClient>(device, "media");
    EXPECT_TRUE(Await(client.GetDeviceInformationAsync()));
    EXPECT_TRUE(Await(media.GetProfilesAsync()));

    device.SetPassword("changed on the camera");
    device.ClearRequests();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Await(media.GetProfilesAsync()));
        EXPECT_FALSE(Await(client.GetDeviceInformationAsync()));
        EXPECT_TRUE(client.IsRefused());
    }
    EXPECT_EQ(RefusedOf(device), LogInRefusals::kMax);
    EXPECT_EQ(device.Requests().size(), static_cast<std::size_t>(LogInRefusals::kMax));
}

TEST(Exchange, ABare401IsARefusalAndIsSettledAsAFaultIs) {
    // A User-level account whose missing rights the device answers with HTTP 401 and no fault: nothing counts.
    SimulatedDevice user{{{"rights", "user"}, {"rights_refusal", "http"}}};
    const auto ptz = Connect<PTZClient>(user, "ptz");
    ExpectMovesRefusedForWantOfARight(ptz, 6);
    EXPECT_EQ(user.Requests("ContinuousMove").size(), 1u);
    EXPECT_EQ(RefusedOf(user), 0);
    EXPECT_THAT(user.Complaints(), IsEmpty());

    // A device that answers a wrong password so, or with a WS-Security fault: four refusals, then nothing more is
    // sent.
    for (const char* sRefusal : {"http", "wsse"}) {
        SCOPED_TRACE(sRefusal);
        LogInRefusals::ForgetAll();
        SimulatedDevice device{{{"token_refusal", sRefusal}}};
        const auto wrong = PTZWith(device, "wrong");
        const DeviceClient information(device.ServiceAddress("device"), SimulatedDevice::kUser, "wrong",
                                       QDateTime::currentDateTimeUtc());
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(Move(wrong));
            EXPECT_TRUE(wrong.IsRefused());
            EXPECT_FALSE(Await(information.GetDeviceInformationAsync()));
            EXPECT_TRUE(information.IsRefused());
        }
        EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
        EXPECT_EQ(RefusedOf(device, "wrong"), LogInRefusals::kMax);
    }
}

TEST(Exchange, TheBodyCountsAndNotTheStatus) {
    SimulatedDevice device;
    const auto client = Connect<DeviceClient>(device, "device");
    device.Answer({"*", 1}, Envelope("<tds:Message>Back soon</tds:Message>"), 500);
    device.Answer({"*", 1}, " \r\n");
    device.Answer({"*", 1}, "<!DOCTYPE html><html><body>" + QString(2000, 'x') + "<br></body></html>", 401);

    EXPECT_EQ(Await(client.SystemRebootAsync()), "Back soon");
    EXPECT_EQ(client.sONVIFCallError(), "");
    EXPECT_TRUE(Await(client.SystemRebootAsync()).isNull());
    EXPECT_EQ(client.sONVIFCallError(), "");
    EXPECT_TRUE(Await(client.SystemRebootAsync()).isNull());
    EXPECT_EQ(client.sONVIFCallError(), "Response is not ONVIF type.");
    EXPECT_EQ(device.Requests("SystemReboot").size(), 3u);
}

TEST(Exchange, NoAnswerGivesNoResultAndNoErrorText) {
    const ExpectedReports reports({"Service address is null."});
    SimulatedDevice device;
    const auto expectNothing = [](const QString& sAddress) {
        const DeviceClient client(sAddress, {}, {}, {});
        EXPECT_FALSE(Await(client.GetSystemDateAndTimeAsync())) << sAddress.toStdString();
        EXPECT_EQ(client.sONVIFCallError(), sAddress.isNull() ? "Service address is null." : "");
    };
    for (const QString& sAddress : QStringList{{}, "", "no address", "file:///etc/passwd", "http://127.0.0.1:1/"})
        expectNothing(sAddress);

    device.Answer({"*", 1}, Envelope("<SystemDateAndTime/>" + QString(ONVIFClient::kMaxAnswerBytes, ' ')));
    expectNothing(device.ServiceAddress("device"));
    device.HangUp({"*"});
    expectNothing(device.ServiceAddress("device"));

    device.Behave();
    device.Stall({"*"});
    SetTimeScale(0.005);
    expectNothing(device.ServiceAddress("device"));
}

TEST(Exchange, ACallWithoutAnONVIFAnswerSaysWhatItMet) {
    SimulatedDevice device;
    auto client = Connect<DeviceClient>(device, "device");
    client.SetTimeout(10s);
    const QString sFault = Envelope(
        "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Receiver</SOAP-ENV:Value></SOAP-ENV:Code>"
        "<SOAP-ENV:Reason><SOAP-ENV:Text>Busy</SOAP-ENV:Text></SOAP-ENV:Reason></SOAP-ENV:Fault>");
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { device.Answer({"*", 1}, sFault, 500); }, ""},
        {[&] { device.Answer({"*", 1}, "<html><body>Not here</body></html>", 404); },
         XRUtils::GetString("the_device_answered_").arg("404 Not Found")},
        {[&] { device.Answer({"*", 1}, "", 503); },
         XRUtils::GetString("the_device_answered_").arg("503 Service Unavailable")},
        {[&] { device.Answer({"*", 1}, "<html><body>Welcome</body></html>"); },
         XRUtils::GetString("the_device_answered_but_not_in_onvif_").arg("200 OK")},
        {[&] { device.HangUp({"*", 1}); }, XRUtils::GetString("the_device_closed_the_connection_without_an_answer_")},
        {[&] {
             device.Stall({"*", 1});
             SetTimeScale(0.01);
         },
         XRUtils::GetString("the_device_gave_no_answer_within_").arg(10)},
    };
    for (const auto& [make, sMet] : cases) {
        SCOPED_TRACE(sMet.toStdString());
        make();
        EXPECT_FALSE(Await(client.GetSystemDateAndTimeAsync()));
        EXPECT_EQ(client.sUnanswered(), sMet);
        EXPECT_EQ(client.HasTimedOut(), sMet.contains("10 s"));
    }
    device.Behave();
    EXPECT_TRUE(Await(client.GetSystemDateAndTimeAsync()));
    EXPECT_EQ(client.sUnanswered(), "") << "left over from the call before";

    const DeviceClient nobody("http://127.0.0.1:1/onvif/device_service", {}, {}, {});
    EXPECT_FALSE(Await(nobody.GetSystemDateAndTimeAsync()));
    EXPECT_EQ(nobody.sUnanswered(), XRUtils::GetString("the_device_refused_the_connection_"));
}

/// What a device makes of a request without credentials is learnt beside the request, in the request's own time: a
/// device that stays silent to it holds the call no longer, whether the call is answered or refused.
TEST(Exchange, ADeviceSilentToARequestWithoutCredentialsHoldsACallOnlyForItsOwnTime) {
    SimulatedDevice device;
    device.Stall({"*", -1, {}, true});
    auto media = Connect<MediaClient>(device, "media");
    media.SetTimeout(1s);
    // Far less than a request is given where nobody waits for it.
    constexpr auto kWithin = 40s;
    EXPECT_TRUE(Await(media.GetProfilesAsync(), kWithin));
    auto wrong =
        MediaClient(device.ServiceAddress("media"), SimulatedDevice::kUser, "wrong", QDateTime::currentDateTimeUtc());
    wrong.SetTimeout(1s);
    EXPECT_FALSE(Await(wrong.GetVideoSourcesAsync(), kWithin));
    EXPECT_TRUE(wrong.IsRefused());
    device.Behave();

    // Nor does a question that settles a refusal wait longer than a log-in of such a call is given. That the device
    // refuses GetDeviceInformation to anyone is learnt first, by a call that gives it all the time a call has: learnt
    // beside the refusal, it would have only the quick call's own time, which a busy machine may let pass.
    LogInRefusals::ForgetAll();
    SetTimeScale(0.2);
    SimulatedDevice silent;
    silent.Delay({"GetDeviceInformation", -1, {}, true}, 300ms);  // longer than the quick call's own time
    EXPECT_TRUE(Await(Connect<DeviceClient>(silent, "device").GetDeviceInformationAsync()));
    ASSERT_EQ(silent.AnonymousRequests("GetDeviceInformation").size(), 1u);
    silent.ClearRequests();
    silent.Stall({"GetDeviceInformation"});
    auto ptz = PTZWith(silent, "wrong");
    ptz.SetTimeout(1s);
    EXPECT_FALSE(Await(ptz.ContinuousMoveAsync({"main", PTZSpeed{Vector2D{0.5f, 0}, {}}}),
                       Scaled(ONVIFClient::kTimeout) * 3 / 4));
    EXPECT_EQ(Questions(silent).size(), 1u);
    silent.Behave();
    SetTimeScale(1);
}

TEST(Exchange, ARefusalOfCredentialsTheDeviceTookStaysUntoldWhereItsQuestionIsNotLearntInTheCallsTime) {
    // A User-level account whose password the device took in an earlier run, at a device that says nothing to
    // requests without credentials: whether its answer to GetDeviceInformation would prove them is not learnt, and
    // nothing tells the missing right from a wrong password.
    SimulatedDevice device{{{"rights", "user"}}};
    device.Stall({"*", -1, {}, true});
    const auto login =
        LogInRefusals::LogInOf(QUrl(device.ServiceAddress("ptz")), SimulatedDevice::kUser, SimulatedDevice::kPassword);
    LogInRefusals::Attempt::Begin(login).Accepted();
    auto ptz = Connect<PTZClient>(device, "ptz");
    ptz.SetTimeout(1s);
    EXPECT_FALSE(Move(ptz));
    EXPECT_FALSE(ptz.IsRefused());
    EXPECT_EQ(RefusedOf(device), 0);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);
    EXPECT_EQ(device.Count("ContinuousMove").iRequests, 1);
    // It was asked, but the call's time ran out before an answer could tell.
    EXPECT_TRUE(WaitFor([&] { return device.AnonymousRequests("GetDeviceInformation").size() == 1u; }));
    device.Behave();
}

TEST(Exchange, AHostileAnswerIsRefusedAndOnlyItsBeginningLogged) {
    const ExpectedReports reports({"Exception from XElement.Parse"});
    SimulatedDevice device;
    const auto client = Connect<DeviceClient>(device, "device");
    const std::pair<QString, QString> answers[] = {
        {"prefixes", "The texts mention too many namespace prefixes."},
        {"namespaces", ""},
        {"text", "Connection timed out. Please check the address."},
        {"nesting", "Unexpected end of file has occurred. method: GetDeviceInformation"},
    };
    for (const auto& [sKind, sError] : answers) {
        SCOPED_TRACE(sKind.toStdString());
        PCLUtility::StartLogging();
        device.AnswerHostile({"GetDeviceInformation", 1}, sKind);
        EXPECT_EQ(Await(client.GetDeviceInformationAsync()).has_value(), sError.isEmpty());
        EXPECT_EQ(client.sONVIFCallError(), sError);
        const QString sLog = PCLUtility::GetLog();
        EXPECT_LT(sLog.size(), 2 * kMaxLoggedCharacters);
        EXPECT_THAT(sLog.toStdString(), testing::AllOf(HasSubstr("more characters)"), Not(HasSubstr("password: 1 "))));
    }
}

TEST(Exchange, ACallOutlivesItsClientAndItsArguments) {
    SimulatedDevice device;
    auto call = Connect<MediaClient>(device, "media").GetProfileAsync(QString("SUB").toLower());
    EXPECT_EQ(Await(std::move(call))->token, "sub");
}

}  // namespace
