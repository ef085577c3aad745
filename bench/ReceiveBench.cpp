// Receives and depacketises an RTSP stream over TCP without decoding it, and prints what arrived as JSON.
//
//     bench_receive ADDRESS SECONDS

#include <cstdio>

#include <QCoreApplication>

#include "core/Json.h"
#include "platform/Async.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "streaming/rtsp/StreamState.h"

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();

    RTSPDecoder decoder;
    decoder.StreamingUri = arguments.value(1);
    decoder.transportProtocol = TransportProtocol::TCP;
    decoder.StartDecoding();
    QCoro::waitFor(Delay(arguments.value(2).toInt() * 1s));

    const auto& rtp = decoder.State().rtp;
    const Json result{
        {"pictures", rtp.iH26xImageFrameCount}, {"lost", rtp.iLostPackets}, {"mbits", decoder.fDataRateMbits}};
    std::puts(result.dump().c_str());
    decoder.Dispose();
    QCoro::waitFor(PendingWork::AllDoneAsync());
}
