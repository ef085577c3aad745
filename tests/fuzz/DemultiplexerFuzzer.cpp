// Everything that a camera sends on its RTSP connection, through the demultiplexer into the session.

#include "streaming/rtsp/Demultiplexer.h"

#include <QBuffer>
#include <QCoreApplication>

#include "core/Log.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPSession.h"

namespace {

// Ties the demultiplexer and the session together in both directions: responses go from the first
// to the second, and the channels that the session settles on go back. The callbacks with a body
// that can abort hold the rules being checked.
struct Client final : Demultiplexer::Listener, RTSPSession::Listener {
    explicit Client(bool bTunnel) : demultiplexer(*this, bTunnel) {
        // Assigned up front, so that video packets can get through even if the input never
        // completes a setup.
        demultiplexer.SetChannel(PackeType::VideoRTP, 0);
        session.Start();
    }

    void OnPacket(PackeType, std::span<const std::uint8_t> abPacket) override {
        // A packet must hold more than the 12 bytes of a fixed RTP header, and its length must fit
        // the 16 bits that interleaved framing has for it.
        if (abPacket.size() <= 12 || abPacket.size() > 0xFFFF) std::abort();
    }
    void OnResponse(const RTSPResponse& response) override { session.ProcessRTSPResponse(response); }
    void OnGetChannelEstablished() override {
        session.TunnelOpened();
        session.GetHTTPPostRequest();
    }
    void AddLog(const QString&) override {}
    void LogText(const QString& sText) override { log.LogRTSPCommunication(sText); }

    /// Whatever the camera has said, a request stays one request.
    bool Write(const QByteArray& request) override {
        // The first blank line has to be the end: in a request of 100 bytes it stands at 96. Line
        // breaks copied from the camera's text would make it appear earlier.
        if (request.indexOf("\r\n\r\n") != request.size() - 4) std::abort();
        return true;
    }
    void WriteGetLeg(const QByteArray& request) override { Write(request); }
    QString LocalPort(PackeType) const override { return {}; }
    void OnDescribed(const MediaDescription&) override {}
    void OnChannel(PackeType pt, int iChannel) override { demultiplexer.SetChannel(pt, iChannel); }
    void OnSource(const QString&) override {}
    void OnRestartNeeded() override {}
    void OnChallengedOverHTTP() override {}
    void OnAuthenticationFailed() override {}
    void OnNoAnswer() override {}
    void OnRefused(const QString&) override {}

    // The order of these members matters: the authenticator and the session are built from the
    // options and the log above them.
    RTSPOptions options{.StreamingUri = QUrl("rtsp://camera/live"), .sUserName = "user"};
    DecoderLog log{std::make_shared<DebugLogger>(), [](const QString&) {}};
    RTSPAuthenticator authenticator{options, log};
    RTSPSession session{options, authenticator, log, *this};
    Demultiplexer demultiplexer;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Static, so that one application serves all inputs.
    static const QCoreApplication application(*argc, *argv);  // for the session's timer
    return 0;
}

/// The first byte chooses the transport and the size of the reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Client client(data[0] % 2 != 0);
    // Roomier than the largest interleaved packet, 65535 bytes and its 4 bytes of framing.
    CircularByteBuffer ring(100'000);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1);
    // From 1 to 2041 bytes, never 0, which would keep the loop in place. A first byte of 3 means a
    // tunnel read in pieces of 25.
    const int iPiece = 1 + data[0] * 8;

    for (qsizetype i = 0; i < bytes.size(); i += iPiece) {
        auto piece = bytes.mid(i, iPiece);
        QBuffer stream(&piece);
        stream.open(QIODevice::ReadOnly);
        while (ring.WriteFromStream(stream) > 0) client.demultiplexer.ProcessData(ring);
        if (!stream.atEnd()) std::abort();  // the ring is stuck
    }
    client.demultiplexer.GiveUpWaiting();
    client.session.Teardown();
    return 0;
}
