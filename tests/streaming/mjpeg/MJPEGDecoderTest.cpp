#include "streaming/mjpeg/MJPEGDecoder.h"

#include <gmock/gmock.h>

#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/Playback.h"
#include "support/Wait.h"

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

class MJPEGPlayback : public testing::Test {
protected:
    void Start(const QString& sPassword = MjpegServer::kPassword) {
        decoder->StreamingUri = camera.Url();
        decoder->sUserName = MjpegServer::kUser;
        decoder->sPassword = sPassword;
        decoder->img = canvas;
        decoder->StartDecoding();
    }
    // A wall of views of the camera, each logging in with the right password.
    std::vector<std::unique_ptr<MJPEGDecoder>> OpenWall(int iCells) {
        std::vector<std::unique_ptr<MJPEGDecoder>> wall;
        for (int i = 0; i < iCells; ++i) {
            auto& cell = *wall.emplace_back(std::make_unique<MJPEGDecoder>());
            cell.StreamingUri = camera.Url();
            cell.sUserName = MjpegServer::kUser;
            cell.sPassword = MjpegServer::kPassword;
            cell.img = std::make_shared<VideoCanvas>();
            cell.StartDecoding();
        }
        return wall;
    }
    bool Shows(const QString& sColour) {
        return WaitFor([&] { return ColorOf(canvas->LastPicture()) == sColour; });
    }

    MjpegServer camera{{{"authentication", "digest"}, {"colour", "red"}}};
    std::shared_ptr<VideoCanvas> canvas = std::make_shared<VideoCanvas>();
    std::unique_ptr<MJPEGDecoder> decoder = std::make_unique<MJPEGDecoder>();
};

}  // namespace

TEST_F(MJPEGPlayback, PlaysPausesAndFailsWhenTheStreamBreaks) {
    Start();
    ASSERT_TRUE(Shows("red"));
    ASSERT_TRUE(WaitFor([&] { return decoder->fFrameRate > 0 && decoder->fDataRateMbits > 0; }));
    EXPECT_THAT(decoder->VideoInfo().toStdString(), HasSubstr("Resolution: 320x240"));
    EXPECT_THAT(decoder->VideoInfo().toStdString(), HasSubstr("\r\nTotal JPEG frame #: "));

    decoder->bPause->bValue(true);
    camera.Set({{"colour", "blue"}, {"content_length", false}});
    ASSERT_TRUE(WaitFor([&] { return QImage::fromData(decoder->_abJPEG).pixelColor(0, 0).blue() > 200; }));
    RunFor(200ms);
    EXPECT_EQ(ColorOf(canvas->LastPicture()), "red");
    decoder->bPause->bValue(false);
    ASSERT_TRUE(Shows("blue"));

    camera.BreakOff();
    ASSERT_TRUE(WaitFor([&] { return decoder->bVideoPlayStarted == false; }));
    EXPECT_THAT(decoder->sVideoFailureInformation.toStdString(), StartsWith("MJPEG error: "));
}

TEST_F(MJPEGPlayback, AViewLeftWhileItsLogInIsOnItsWayHearsTheVerdict) {
    // The camera takes 2.5 s over each answer to credentials. A view of it is left as soon as they have gone, five
    // times over, and then a wall of it is closed: each answer still counts as it comes, and the right password is not
    // held back as one that got no answer.
    LogInRefusals::ForgetAll();
    camera.Set({{"slow_answers", {{"/video.mjpg", 2.5}}}});
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    const auto signedRequests = [&] {
        const auto requests = camera.Requests();
        return std::ranges::count_if(requests, [](const auto& request) { return request.at("authorization") != ""; });
    };
    for (int iView = 0; iView <= LogInRefusals::kMax; ++iView) {
        Start();
        ASSERT_TRUE(WaitFor([&] { return signedRequests() > iView; })) << iView;
        decoder = std::make_unique<MJPEGDecoder>();
    }
    // Then a wall of nine views of it is closed as their log-ins go.
    const auto iBeforeWall = signedRequests();
    auto wall = OpenWall(9);
    ASSERT_TRUE(WaitFor([&] { return signedRequests() == iBeforeWall + 9; }));
    wall.clear();
    Await(PendingWork::AllDoneAsync());
    EXPECT_TRUE(LogInRefusals::IsAccepted(login));
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);

    Start();
    EXPECT_TRUE(Shows("red"));
    EXPECT_THAT(
        decoder->sVideoFailureInformation.toStdString(),
        Not(HasSubstr(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_").toStdString())));
    EXPECT_EQ(signedRequests(), LogInRefusals::kMax + 2 + 9);
    EXPECT_EQ(camera.Refusals(), 0);
}

TEST_F(MJPEGPlayback, AWallClosedByQuittingAsItLogsInHoldsNothingBack) {
    // The camera has taken the credentials in this run, and now takes 10 s over each answer to them, longer than
    // quitting waits for one. The program quits as a wall of it logs in.
    LogInRefusals::ForgetAll();
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    Start();
    ASSERT_TRUE(Shows("red"));
    ASSERT_TRUE(LogInRefusals::IsAccepted(login));
    camera.Set({{"slow_answers", {{"/video.mjpg", 10}}}});
    const auto iBefore = camera.Requests().size();
    auto wall = OpenWall(9);
    ASSERT_TRUE(WaitFor([&] { return camera.Requests().size() == iBefore + 9; }));
    PendingWork::Quitting().Cancel();
    wall.clear();
    decoder = std::make_unique<MJPEGDecoder>();
    Await(PendingWork::AllDoneAsync());
    PendingWork::Quitting() = {};
    camera.Set({{"slow_answers", nlohmann::json::object()}});

    // The next start knows the acceptance only from the file.
    LogInRefusals::Doubt(login);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);
    Start();
    EXPECT_TRUE(Shows("red"));
    EXPECT_FALSE(decoder->bCredentialsRefused);
    EXPECT_EQ(camera.Refusals(), 0);
}

TEST_F(MJPEGPlayback, AWrongPasswordIsAFailureAfterAFewTries) {
    SetTimeScale(0.05);
    Start("wrong");
    ASSERT_TRUE(WaitFor([&] { return decoder->bVideoPlayStarted == false; }));
    EXPECT_TRUE(decoder->bCredentialsRefused);
    EXPECT_THAT(decoder->VideoInfo().toStdString(), HasSubstr("refused the user name or password"));
    EXPECT_THAT(decoder->VideoInfo().toStdString(), Not(HasSubstr("Total JPEG frame #")));
    EXPECT_EQ(camera.Requests().size(), 8u) << "four times without a password, four with";
}

TEST_F(MJPEGPlayback, MayGoWhileConnectingOrPlaying) {
    Start();
    decoder = std::make_unique<MJPEGDecoder>();
    Start();
    ASSERT_TRUE(Shows("red"));
    decoder.reset();
    const auto presented = canvas->PresentedCount();
    Await(PendingWork::AllDoneAsync());
    EXPECT_TRUE(WaitFor([&] { return camera.OpenStreams() == 0; }));
    RunFor(200ms);
    EXPECT_EQ(canvas->PresentedCount(), presented) << "a picture came after the decoder had gone";

    // In the middle of a read from a camera that has fallen silent, which would wait many minutes.
    camera.Set({{"stalled", true}});
    decoder = std::make_unique<MJPEGDecoder>();
    Start();
    ASSERT_TRUE(WaitFor([&] { return camera.OpenStreams() == 1; }));
    decoder.reset();
    Await(PendingWork::AllDoneAsync(), 10s);
}
