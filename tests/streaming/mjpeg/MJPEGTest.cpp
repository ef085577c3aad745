/*
 * Runs MJPEG::StreamMjpeg against a test camera and checks what reaches its callback: pictures as
 * data, failures as text with empty data. The fixture sorts those calls into two lists and holds
 * the token that ends a stream from outside. Some tests await the whole stream at once; others
 * keep the task, change the conditions while it runs and await it last.
 */
#include "streaming/mjpeg/MJPEG.h"

#include <gmock/gmock.h>
#include <QImage>

#include "platform/logins/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/Wait.h"

namespace {

class StreamMjpeg : public testing::Test {
protected:
    Task<> Start(const QUrl& url) {
        // Writes into the fixture through this, so a test has to await the stream's task before it
        // ends.
        const auto record = [this](const QByteArray& abData, const QString& sError, std::int64_t) {
            if (abData.isEmpty()) {
                errors << sError;
            } else {
                frames << abData;
            }
        };
        return MJPEG::StreamMjpeg(url, MjpegServer::kUser, MjpegServer::kPassword, record, stop);
    }

    CancelToken stop;
    QList<QByteArray> frames;
    QStringList errors;
};

}  // namespace

TEST_F(StreamMjpeg, GivesWholePicturesAndThenOneFailure) {
    MjpegServer camera({{"authentication", "digest"}, {"frames", 3}, {"colour", "blue"}});
    for (const bool bContentLength : {true, false}) {
        camera.Set({{"content_length", bContentLength}});
        Await(Start(camera.Url()));
        // Emptied here, like the frames below, so that the second round counts from zero.
        EXPECT_EQ(std::exchange(errors, {}).size(), 1);
        ASSERT_EQ(frames.size(), 3);
        for (const QByteArray& frame : std::exchange(frames, {})) {
            EXPECT_TRUE(frame.startsWith("\xFF\xD8") && frame.trimmed().endsWith("\xFF\xD9"));
            // The bottom-right pixel of a 320x240 picture: blue there shows that the data reaches
            // the end.
            EXPECT_GT(QImage::fromData(frame).pixelColor(319, 239).blue(), 250);
        }
    }
}

TEST_F(StreamMjpeg, CallsBackOnceWhenNothingOpens) {
    MjpegServer camera;
    Await(Start(camera.Url("/status/404")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("404"));
}

TEST_F(StreamMjpeg, ReconnectsAfterSilenceAndStopsInTheMiddleOfARead) {
    MjpegServer camera({{"stalled", true}});
    // Lets the first silence run out quickly. Back at 1, the second connection stays silent long
    // enough to be cancelled in the middle of its read, without a second timeout.
    SetTimeScale(0.001);
    Task<> reading = Start(camera.Url());
    SetTimeScale(1);
    ASSERT_TRUE(WaitFor([&] { return camera.Requests().size() == 2; }));
    EXPECT_EQ(errors, QStringList{"Timeout expired. Trying to reconnect..."});

    stop.Cancel();
    Await(std::move(reading));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(StreamMjpeg, TellsACallbackThatKeepsFailing) {
    MjpegServer camera;
    int iFailures = 0;
    const auto fail = [&](const QByteArray&, const QString& sError, std::int64_t) {
        // The stream hands the callback's own error text back to it. That call returns before the
        // count, so iFailures holds only the calls that threw.
        if (sError == "full") return stop.Cancel();
        ++iFailures;
        throw Error(ErrorKind::Other, "full");
    };
    Await(MJPEG::StreamMjpeg(camera.Url(), "", "", fail, stop));
    EXPECT_EQ(iFailures, 6);
}

TEST_F(StreamMjpeg, AsksNoMoreOnceTheCamerasOtherPathsHaveSpentTheRefusalsDuringItsPause) {
    MjpegServer camera({{"authentication", "digest"}, {"password", "changed"}});
    Task<> reading = Start(camera.Url());
    ASSERT_TRUE(WaitFor([&] { return camera.Refusals() == 1; }));
    RunFor(500ms);  // the stream has heard of the refusal and waits before it asks again
    // Meanwhile the snapshots and the tile refresh have had theirs refused.
    LogInRefusals::AddUpTo(LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword),
                           LogInRefusals::kMax);
    Await(std::move(reading));
    // One request without credentials, then the signed one that was refused; a third would mean
    // the stream had not looked at the count after its pause.
    EXPECT_EQ(camera.Requests().size(), 2U);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(StreamMjpeg, AsksAgainForAsLongAsTheCountLetsIt) {
    // The user gives the tries back twice while the stream pauses between refusals: it stops only once the count
    // holds the password back, not after a number of its own.
    MjpegServer camera({{"authentication", "digest"}, {"password", "changed"}});
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    Task<> reading = Start(camera.Url());
    for (int iGivenBack = 1; iGivenBack <= 2; ++iGivenBack) {
        ASSERT_TRUE(WaitFor([&] { return RefusalsOf(login.account) == 2; }));
        LogInRefusals::Forget(login.account);
    }
    Await(std::move(reading));
    // Two rounds of two refusals were forgotten, which makes 4; the count then starts from zero
    // and runs to kMax.
    EXPECT_EQ(camera.Refusals(), 4 + LogInRefusals::kMax);
    EXPECT_EQ(errors.size(), 1);
}
