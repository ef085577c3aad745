// Searches for cameras while a host on the network answers every probe with a flood of answers, each of another
// device, and tells what it cost this process, as a JSON line:
//
//     {"seconds": 60, "sent": 60000, "devices": 256, "pause": 0.02, "memory": 3.1}
//
// the answers sent, the devices that the search told of, the UI thread's longest pause in seconds, and the peak
// memory above that before the search, in megabytes. It joins the discovery group itself, so run it in a network of
// its own, as scripts/isolate makes one.
//
//     bench_discovery_flood [seconds] [bytes of an answer]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "Measures.h"
#include "cameras/discovery/Discover.h"
#include "platform/Async.h"
#include "platform/Memory.h"

namespace {

using bench::StatusFigure;

/// A ProbeMatch of device `i`, padded with a scope to about `iSize` bytes.
QByteArray Answer(int i, int iSize) {
    QByteArray answer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Body><d:ProbeMatches><d:ProbeMatch>"
        "<w:EndpointReference><w:Address>urn:uuid:{i}</w:Address></w:EndpointReference>"
        "<d:Types>dn:NetworkVideoTransmitter</d:Types>"
        "<d:Scopes>onvif://www.onvif.org/name/Flood{i} onvif://www.onvif.org/x/{pad}</d:Scopes>"
        "<d:XAddrs>http://10.78.0.1/onvif/device_service/{i}</d:XAddrs>"
        "</d:ProbeMatch></d:ProbeMatches></e:Body></e:Envelope>";
    answer.replace("{i}", QByteArray::number(i));
    return answer.replace("{pad}", QByteArray(std::max<qsizetype>(0, iSize - answer.size()), 'x'));
}

/// Answers every probe with ever new devices until stopped.
class Flooder {
public:
    explicit Flooder(int iSize) : _iSize(iSize) {
        _socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int iOn = 1;
        ::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(3702), .sin_addr = {htonl(INADDR_ANY)}};
        if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::perror("bind");
        for (const char* sLocal : {"10.77.0.1", "10.77.0.2", "127.0.0.1"}) {
            ip_mreq membership{};
            ::inet_pton(AF_INET, "239.255.255.250", &membership.imr_multiaddr);
            ::inet_pton(AF_INET, sLocal, &membership.imr_interface);
            ::setsockopt(_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
        }
        timeval wait{.tv_sec = 0, .tv_usec = 1000};
        ::setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        _thread = std::thread([this] { Run(); });
    }
    ~Flooder() {
        _bStop = true;
        _thread.join();
        ::close(_socket);
    }
    int Sent() const { return _iSent; }

private:
    void Run() {
        std::vector<sockaddr_in> askers;
        char buffer[65536];
        while (!_bStop) {
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            if (::recvfrom(_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length) > 0) {
                const bool bKnown = std::ranges::any_of(askers, [&](const sockaddr_in& a) {
                    return a.sin_addr.s_addr == sender.sin_addr.s_addr && a.sin_port == sender.sin_port;
                });
                if (!bKnown) askers.push_back(sender);
            }
            for (int i = 0; i < kBurst; ++i) {
                for (const sockaddr_in& asker : askers) {
                    const QByteArray answer = Answer(_iSent++, _iSize);
                    ::sendto(_socket, answer.constData(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&asker),
                             sizeof asker);
                }
            }
        }
    }

    /// Answers to each asker between two looks for new ones.
    static constexpr int kBurst = 8;

    const int _iSize;
    int _socket = -1;
    std::atomic<bool> _bStop = false;
    std::atomic<int> _iSent = 0;
    std::thread _thread;
};

Task<> MeasureAsync(int iSeconds, int iSize) {
    bench::ResetPeakMemory();
    const double dBefore = StatusFigure("VmRSS:");

    const bench::PauseMeter meter(1ms);

    int iDevices = 0;
    const Flooder flooder(iSize);
    Discover discover;
    discover.StartDiscover([&](const auto& dd, const QString&) { iDevices += dd ? 1 : 0; });
    co_await Delay(std::chrono::seconds(iSeconds));
    co_await discover.StopAsync();
    const Json figures{{"seconds", iSeconds},
                       {"sent", flooder.Sent()},
                       {"devices", iDevices},
                       {"pause", meter.Longest()},
                       {"memory", StatusFigure("VmHWM:") - dBefore}};
    bench::Tell(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    KeepHeapsCompact();  // as the app does, since it decides what a freed buffer gives back
    Detach(MeasureAsync(arguments.size() > 1 ? arguments[1].toInt() : 60,
                        arguments.size() > 2 ? arguments[2].toInt() : 16'000));
    return QCoreApplication::exec();
}
