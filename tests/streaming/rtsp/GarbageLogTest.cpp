// A camera that streams garbage must not push the rest out of the decoder's log.

#include <QRegularExpression>

#include "Viewer.h"
#include "support/Peer.h"

namespace {

using nlohmann::json;

TEST(RTSPDecoderLog, KeepsItsBeginningThroughAStreamOfGarbage) {
    const std::string sOK = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n";
    const std::string sDescription = "m=video 0 RTP/AVP 26\r\na=control:v\r\n";
    // Two hex digits make one byte, so each of the 4096 rounds sends 4096 bytes, none of which can
    // begin a frame or an answer.
    const json play = {sOK + "\r\n", {{"hex", std::string(2 * 4096, '7')}, {"times", 4096}}};  // 16 MiB of 'w'
    const json script = {
        {"DESCRIBE",
         {{sOK + "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sDescription.size()) +
           "\r\n\r\n" + sDescription}}},
        {"SETUP", {{sOK + "Session: 77\r\nTransport: interleaved=0-1\r\n\r\n"}}},
        {"PLAY", json::array({play})},
    };
    Peer camera("scripted_rtsp", {{"script", script}});
    Viewer viewer(QUrl("rtsp://127.0.0.1:" + QString::number(camera.Port()) + "/live"), TransportProtocol::TCP);
    viewer.decoder.StartDecoding();

    const DebugLogger& log = *viewer.decoder.debugLogger;
    const QRegularExpression counted(R"(\((\d+) more like this until [^,]+, the last: Cleared garbage characters: )");
    // Without a match captured(1) is empty and toInt gives 0, so the wait goes on until the log
    // has folded at least 3000 entries into its counting line.
    ASSERT_TRUE(WaitFor([&] { return counted.match(log.Text()).captured(1).toInt() >= 3000; }));
    const QString sLog = log.Text();
    EXPECT_TRUE(sLog.contains("Media streaming has started.")) << sLog.left(2000).toStdString();
    // The counting line quotes the last entry and so contains the searched text itself; it is
    // among the seven. The number stays this small however much garbage arrives, which keeps the
    // start of the session in the log.
    EXPECT_EQ(sLog.count("Cleared garbage characters: "), 7);
}

}  // namespace
