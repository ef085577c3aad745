// The profile that the user picks on the add/edit page is the one that is viewed and recorded.

#include <QProcess>

#include "Adding.h"
#include "driver/Recordings.h"

namespace {

using nlohmann::json;

/// The codec of a file's video, as ffprobe names it.
QString VideoCodecOf(const QString& sPath) {
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name", "-of", "csv=p=0", sPath});
    probe.waitForFinished();
    return QString(probe.readAllStandardOutput()).trimmed();
}

TEST(ViewedProfile, AnH265PickIsViewedAndRecorded) {
    StayWindowed();
    const RtspServer streams(json::array(
        {{{"path", "/main"}, {"color", "red"}}, {{"path", "/hevc"}, {"codec", "h265"}, {"color", "blue"}}}));
    const auto sStreams = "rtsp://{host}:" + std::to_string(streams.Port()) + "/{profile}";
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    AppDriver app;
    for (const auto& [variant, sPicker] : {std::pair{"media", "cbProfile"}, {"media2", "cbMediaProfile"}}) {
        const auto& device = *devices.emplace_back(
            std::make_unique<SimulatedDevice>(json{{"variant", variant}, {"h265", true}, {"stream_uri", sStreams}}));
        OpenFromHub(app, "btONVIF");
        SetUpAt(app, device.Address());
        app.Pick(sPicker, app.Find(sPicker)->property("model").toStringList().filter("HEVC").value(0));
        app.Click("buttonTest");
        // The test says so once the picture shows. Its message darkens the picture, and would take the keys and
        // clicks below.
        EXPECT_EQ(app.TakeMessage(), "Congratulations! You have an H.265 encoded stream.") << variant;
        EXPECT_TRUE(TestShows(app, "blue")) << variant;

        app.Type("tbName", QString("Yard ") + variant);
        const auto saved = Save(app);
        EXPECT_EQ(saved->onvifDevice->sSingleViewProfileToken(), "hevc") << variant;
        const auto recorded = saved->onvifDevice->profileH264();
        EXPECT_EQ(recorded ? recorded->token : "none", "hevc") << variant;
    }

    // The camera whose Media service reports H.265 in words that its schema does not have.
    app.Click("tile0");
    ASSERT_TRUE(Shows(app, "blue"));
    Command(app, "abbRecord");
    ASSERT_TRUE(WaitForRecordingStarts(1));
    RunFor(2s);
    Command(app, "abbStopRecording");
    ASSERT_TRUE(WaitForFinishedRecordings(1));
    const QStringList files = Recordings("*.mp4");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(VideoCodecOf(files[0]), "hevc");
}

}  // namespace
