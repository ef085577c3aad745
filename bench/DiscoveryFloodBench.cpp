// Searches for cameras while a host on the network answers every probe with a flood of answers, each of another
// device, and tells what it cost this process, as a JSON line:
//
//     {"seconds": 60, "sent": 60000, "devices": 256, "pause": 0.02, "ui": 0.05, "memory": 3.1}
//
// the answers sent, the devices that the search told of, the UI thread's longest pause in seconds, the UI thread's
// share of a core over the flood, and the peak memory above that before the search, in megabytes. Like the list of
// the discovered devices, it keeps a copy of each device that it is told of. It joins the discovery group itself, so
// run it in a network of its own, as scripts/isolate makes one.
//
//     bench_discovery_flood [seconds] [bytes of an answer] [hostile]
//
// A hostile answer has a name, a hardware and a location of 2000 characters each, and further scopes of that length.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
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

/// Seconds of CPU that the calling thread has used.
double ThreadCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// A ProbeMatch of device `i`, padded with a scope to about `iSize` bytes.
QByteArray Answer(int i, int iSize, bool bHostile) {
    const QByteArray sLong(2000, 'w');
    const QByteArray sScopes = bHostile ? "onvif://www.onvif.org/name/Flood{i}" + sLong +
                                              " onvif://www.onvif.org/hardware/" + sLong +
                                              " onvif://www.onvif.org/location/" + sLong + " onvif://www.onvif.org/a/" +
                                              sLong + " onvif://www.onvif.org/b/" + sLong
                                        : "onvif://www.onvif.org/name/Flood{i}";
    QByteArray answer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Body><d:ProbeMatches><d:ProbeMatch>"
        "<w:EndpointReference><w:Address>urn:uuid:{i}</w:Address></w:EndpointReference>"
        "<d:Types>dn:NetworkVideoTransmitter</d:Types>"
        "<d:Scopes>{scopes} onvif://www.onvif.org/x/{pad}</d:Scopes>"
        "<d:XAddrs>http://10.78.0.1/onvif/device_service/{i}</d:XAddrs>"
        "</d:ProbeMatch></d:ProbeMatches></e:Body></e:Envelope>";
    answer.replace("{scopes}", sScopes).replace("{i}", QByteArray::number(i));
    return answer.replace("{pad}", QByteArray(std::max<qsizetype>(0, iSize - answer.size()), 'x'));
}

/// Answers every probe with ever new devices until stopped.
class Flooder {
public:
    Flooder(int iSize, bool bHostile) : _iSize(iSize), _bHostile(bHostile) {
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
                    const QByteArray answer = Answer(_iSent++, _iSize, _bHostile);
                    ::sendto(_socket, answer.constData(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&asker),
                             sizeof asker);
                }
            }
        }
    }

    /// Answers to each asker between two looks for new ones.
    static constexpr int kBurst = 8;

    const int _iSize;
    const bool _bHostile;
    int _socket = -1;
    std::atomic<bool> _bStop = false;
    std::atomic<int> _iSent = 0;
    std::thread _thread;
};

Task<> MeasureAsync(int iSeconds, int iSize, bool bHostile) {
    bench::ResetPeakMemory();
    const double dBefore = StatusFigure("VmRSS:");

    const bench::PauseMeter meter(1ms);

    std::vector<DiscoveredDevice> devices;
    const Flooder flooder(iSize, bHostile);
    Discover discover;
    const double dStarted = bench::Now();
    const double dCpuBefore = ThreadCpuSeconds();
    discover.StartDiscover([&](const auto& dd, const QString&) {
        if (dd) devices.push_back(*dd);
    });
    co_await Delay(std::chrono::seconds(iSeconds));
    const double dUiShare = (ThreadCpuSeconds() - dCpuBefore) / (bench::Now() - dStarted);
    co_await discover.StopAsync();
    const Json figures{
        {"seconds", iSeconds},      {"sent", flooder.Sent()}, {"devices", devices.size()},
        {"pause", meter.Longest()}, {"ui", dUiShare},         {"memory", StatusFigure("VmHWM:") - dBefore}};
    bench::Tell(figures);
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    KeepHeapsCompact();  // as the app does, since it decides what a freed buffer gives back
    Detach(MeasureAsync(arguments.size() > 1 ? arguments[1].toInt() : 60,
                        arguments.size() > 2 ? arguments[2].toInt() : 16'000,
                        arguments.size() > 3 && arguments[3] == "hostile"));
    return QCoreApplication::exec();
}
