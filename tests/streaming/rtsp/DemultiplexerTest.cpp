/*
 * Feeds a byte stream of RTSP answers, interleaved media frames and noise through a ring into the
 * demultiplexer, and compares the events that come out with an expected list. Frame and Answer
 * build the input; Receiver owns ring and demultiplexer, cuts the input into pieces and is itself
 * the listener. What is left in the ring after one Feed is still there for the next, so a test can
 * deliver a message in parts.
 */
#include "streaming/rtsp/Demultiplexer.h"

#include <gmock/gmock.h>
#include <QBuffer>

#include "support/Wait.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Interleaved framing: a dollar sign, the channel, then the length in two bytes, high byte first.
// A packet of 1400 bytes gets 0x05 0x78.
QByteArray Frame(char iChannel, const QByteArray& packet) {
    return QByteArray("$") + iChannel + char(packet.size() >> 8) + char(packet.size()) + packet;
}

// A negative iDeclared means the true size in bytes; other values let the header promise more than
// the body holds.
QByteArray Answer(const QByteArray& body, qsizetype iDeclared = -1, const QByteArray& status = "200 OK") {
    const auto length = QByteArray::number(iDeclared < 0 ? body.size() : iDeclared);
    return "RTSP/1.0 " + status + "\r\ncontent-length: " + length + "\r\n\r\n" + body;
}

/// Writes down what comes out, a short text for each event.
struct Receiver : Demultiplexer::Listener {
    explicit Receiver(bool bTunnel = false) : demultiplexer(*this, bTunnel) {
        demultiplexer.SetChannel(PackeType::VideoRTP, 0);
    }

    void Feed(const QByteArray& bytes, int iPiece = 2048) {
        for (qsizetype i = 0; i < bytes.size(); i += iPiece) {
            auto piece = bytes.mid(i, iPiece);
            QBuffer stream(&piece);
            stream.open(QIODevice::ReadOnly);
            while (ring.WriteFromStream(stream) > 0) demultiplexer.ProcessData(ring);
        }
    }

    void OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket) override {
        events.push_back(ToString(pt) + ' ' + QString::number(abPacket.size()));
    }
    void OnResponse(const RTSPResponse& response) override {
        events.push_back(QString::number(response.iStatus) + ' ' + response.sBody);
        // The channel has to be known before this returns, since frames on it may follow the
        // answer in the same read.
        if (response.Header(u"Transport")) demultiplexer.SetChannel(PackeType::AudioRTP, 2);
    }
    void OnGetChannelEstablished() override { events.push_back("tunnel"); }
    void AddLog(const QString& sEntry) override { sLog += sEntry; }
    void LogText(const QString&) override {}

    CircularByteBuffer ring{262'144};
    Demultiplexer demultiplexer;
    std::vector<QString> events;
    QString sLog;
};

TEST(Demultiplexer, CutsTheSameWhereverTheReadsEnd) {
    // This answer is cut after 20 bytes, within its header, and a frame of the greatest length,
    // 65535, is put into the gap. The frame must come out first and the answer whole after it.
    const auto split = Answer("around");
    // The first body holds a dollar sign and a blank line, neither of which may end it or start a
    // frame. The frame of 12 bytes, no more than a bare RTP header, gives no event, while the last
    // one with 13 does.
    const QByteArray bytes = "noise\r\n" + Answer("s=Küche $5\r\n\r\nm=video") + Answer("") + Answer("next") +
                             Frame(0, QByteArray(1400, '$')) + Frame(0, QByteArray(12, 'x')) + split.left(20) +
                             Frame(0, QByteArray(65535, '\0')) + split.mid(20) +
                             "RTSP/1.0 200 OK\r\nTransport: x\r\n\r\n" + Frame(2, QByteArray(13, 'a'));
    for (const int iPiece : {1, 3, 100, 2048}) {
        Receiver receiver;
        receiver.Feed(bytes, iPiece);
        EXPECT_THAT(receiver.events, ElementsAre("200 s=Küche $5\r\n\r\nm=video", "200 ", "200 next", "VideoRTP 1400",
                                                 "VideoRTP 65535", "200 around", "200 ", "AudioRTP 13"))
            << iPiece;
    }
}

TEST(Demultiplexer, WaitsForTheWholeOfALongDescription) {
    const QByteArray body = "m=video\r\nm=audio\r\n" + QByteArray(9000, 'a');
    Receiver receiver;
    // All but the last byte is there, spread over several reads. The single byte fed afterwards
    // completes the answer.
    receiver.Feed(Answer(body).chopped(1));
    EXPECT_THAT(receiver.events, IsEmpty());
    receiver.Feed("a");
    EXPECT_THAT(receiver.events, ElementsAre("200 " + body));
}

TEST(Demultiplexer, DoubtsADeclaredLengthOnlyWhenNothingMoreComes) {
    // After GiveUpWaiting, a description with both video and audio is handed on, and so is a
    // refusal with an empty body. One with a video line alone stays back, as more of it may be
    // missing.
    const std::pair<QByteArray, std::size_t> cases[] = {
        {Answer("m=video\r\nm=audio\r\n", 2'000'000'000), 1},
        {Answer("", 40, "401 Unauthorized"), 1},
        {Answer("m=video\r\n", 500), 0},
    };
    for (const auto& [bytes, iHandedOn] : cases) {
        Receiver receiver;
        receiver.Feed(bytes);
        EXPECT_THAT(receiver.events, IsEmpty());
        receiver.demultiplexer.GiveUpWaiting();
        EXPECT_EQ(receiver.events.size(), iHandedOn) << bytes.toStdString();
    }
}

TEST(Demultiplexer, RecoversFromGarbageAndUnknownChannels) {
    Receiver receiver;
    receiver.Feed(QByteArray(3001, 'x'), 3001);
    EXPECT_TRUE(receiver.sLog.contains("Cleared garbage characters: 3001"));
    // A header that never ends and a frame on a channel that was never set both vanish without an
    // event, and the answer behind them is still found.
    receiver.Feed("RTSP/1.0 200 " + QByteArray(20'000, 'x') + Frame(9, QByteArray(100, 'y')) + Answer("after"));
    EXPECT_THAT(receiver.events, ElementsAre("200 after"));
}

TEST(Demultiplexer, TakesNoBodyForTheTunnelsAnswer) {
    Receiver receiver(true);
    // The tunnel's answer declares 32767 bytes that are no body: waiting for them would swallow
    // the RTSP answer that follows at once.
    receiver.Feed("HTTP/1.1 200 OK\r\nContent-Length: 32767\r\n\r\n" + Answer("first"));
    EXPECT_THAT(receiver.events, ElementsAre("tunnel", "200 first"));
}

}  // namespace
