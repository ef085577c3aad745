#include "cameras/discovery/Discover.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <map>

#include "cameras/discovery/DiscoveryMessages.h"
#include "core/Files.h"
#include "core/Reports.h"

namespace {

constexpr quint16 iPortWSDiscovery = 3702;
constexpr char sAddressWSDiscovery[] = "239.255.255.250";
constexpr char LOG_FILE_NAME[] = "discovery_log.txt";
constexpr auto kProbingTime = 16s;
constexpr auto kProbeInterval = 600ms;
/// What the log keeps of one answer.
constexpr qsizetype kLoggedOfAnswer = 2000;

struct LocalAddress {
    QNetworkInterface networkInterface;
    QHostAddress address;
};

/// The IPv4 addresses from which a multicast can reach other hosts.
std::vector<LocalAddress> LocalAddresses() {
    std::vector<LocalAddress> addresses;
    for (const auto& candidate : QNetworkInterface::allInterfaces()) {
        const auto flags = candidate.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanMulticast)) continue;
        if (flags & QNetworkInterface::IsLoopBack) continue;
        for (const auto& entry : candidate.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) addresses.push_back({candidate, entry.ip()});
        }
    }
    return addresses;
}

Task<> WriteLogFileAsync(QString sLog) {
    const PendingWork pending;
    using enum ErrorKind;
    const bool bWritten = co_await Utility::RepeatTryActionAsync(
        [&] { return Utility::WriteAllTextAsync(Folders::Local(), LOG_FILE_NAME, sLog); },
        {.sStatementName = "WriteAllTextAsync(LOG_FILE_NAME)",
         .atExcludedExceptions = {Denied, NotFound, DiskFull, Busy},
         .sCaller = "StopAsync"});
    if (!bWritten) PCLUtility::AddLog("Failed to create discovery log file.");
}

}  // namespace

/// Shared with the running loops, so that the callback may stop or destroy its `Discover`.
class Discover::Search : public std::enable_shared_from_this<Search> {
public:
    void Start(DiscoverCallback callBack) {
        if (_stopped.IsCancelled()) return;
        _callBack = std::move(callBack);
        _devices.clear();
        Detach(RunAsync(), "Exception from Run() in Discovery:");
    }

    void Stop() {
        _stopped.Cancel();
        _callBack = nullptr;
        for (const auto& socket : _sockets) socket->close();
    }

    QString GetLog() {
        if (_iUnkept > 0 || _iTooLong > 0) {
            _debugLogger.AddLog(QString("Answers dropped: %1 of devices beyond the %2 that a search keeps, %3 longer "
                                        "than %4 bytes.")
                                    .arg(_iUnkept)
                                    .arg(kDevicesKept)
                                    .arg(_iTooLong)
                                    .arg(kLongestAnswer));
            _iUnkept = _iTooLong = 0;
        }
        return _debugLogger.GetLog();
    }

private:
    Task<> RunAsync() {
        const auto self = shared_from_this();
        bool bProbing = false;
        for (const LocalAddress& local : LocalAddresses()) {
            if (QUdpSocket* socket = Open(local)) {
                Detach(SendReceiveAsync(*socket), "Exception from SendReceive():");
                bProbing = true;
            }
        }
        if (bProbing) co_return;

        _debugLogger.AddLog("There is no IPv4 address to probe from.");
        co_await Delay(1ms);  // the callback never comes from inside StartDiscover
        Tell(std::nullopt, "Discovery failed");
    }

    /// A socket that takes answers from now on, or null.
    QUdpSocket* Open(const LocalAddress& local) {
        // Deleted later, because the search can end inside the socket's own signal.
        std::shared_ptr<QUdpSocket> socket(new QUdpSocket, [](QUdpSocket* ended) { ended->deleteLater(); });
        if (!socket->bind(local.address, 0)) {
            _debugLogger.AddLog("Cannot bind " + local.address.toString() + ": " + socket->errorString());
            return nullptr;
        }
        socket->setMulticastInterface(local.networkInterface);
        if (!socket->joinMulticastGroup(QHostAddress(sAddressWSDiscovery), local.networkInterface)) {
            _debugLogger.AddLog(socket->errorString());  // answers are sent to the socket itself, so they still come
        }
        QObject::connect(socket.get(), &QUdpSocket::readyRead, [weak = weak_from_this(), readable = socket.get()] {
            const auto self = weak.lock();
            if (self) Guarded("Exception from ReceiveData() in Discovery:", [&] { self->ReceiveData(*readable); });
        });
        return _sockets.emplace_back(std::move(socket)).get();
    }

    Task<> SendReceiveAsync(QUdpSocket& socket) {
        const auto self = shared_from_this();
        const QDeadlineTimer deadline(Scaled(kProbingTime));
        do {
            SendProbe(socket, MakeProbeMessage());
            SendProbe(socket, MakeResolveMessage());
            co_await Delay(kProbeInterval, _stopped);
        } while (!deadline.hasExpired() && !_stopped.IsCancelled());
        if (_devices.empty()) Tell(std::nullopt, "No devices have been discovered.");
    }

    void SendProbe(QUdpSocket& socket, const QByteArray& message) {
        if (socket.writeDatagram(message, QHostAddress(sAddressWSDiscovery), iPortWSDiscovery) < 0) {
            _debugLogger.AddLog("Cannot probe from " + socket.localAddress().toString() + ": " + socket.errorString());
        }
    }

    /// One datagram for each signal, so that a flood cannot hold the thread.
    void ReceiveData(QUdpSocket& socket) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (!datagram.isValid()) return _debugLogger.AddLog(socket.errorString());
        const QByteArray answer = datagram.data();
        if (answer.size() > kLongestAnswer) {
            ++_iTooLong;
            return;
        }

        const auto device = ParseDiscoveryAnswer(answer);
        const auto kept = device ? _devices.find(device->Key()) : _devices.end();
        if (device && kept == _devices.end() && std::ssize(_devices) >= kDevicesKept) {
            ++_iUnkept;
            return;
        }
        _debugLogger.AddLog("Discovery message received.");
        const QString sAnswer = QString::fromUtf8(answer);
        _debugLogger.AddLog(sAnswer.size() <= kLoggedOfAnswer
                                ? sAnswer
                                : sAnswer.first(kLoggedOfAnswer) + QString("... (%1 bytes)").arg(answer.size()));
        if (!device || (kept != _devices.end() && kept->second == *device)) return;
        try {
            Tell(device, {});
            _devices.insert_or_assign(device->Key(), *device);  // the newest answer wins
        } catch (const std::exception& ex) {
            _debugLogger.AddLogEx(ex);  // the device's next answer reports it again
        }
    }

    void Tell(const std::optional<DiscoveredDevice>& device, const QString& sMessage) const {
        // A copy, since the callback may replace or clear itself.
        if (const auto callBack = _callBack) callBack(device, sMessage);
    }

    DiscoverCallback _callBack;
    std::map<QString, DiscoveredDevice> _devices;  ///< By `DiscoveredDevice::Key`.
    int _iUnkept = 0;
    int _iTooLong = 0;
    CancelToken _stopped;
    std::vector<std::shared_ptr<QUdpSocket>> _sockets;
    DebugLogger _debugLogger{"ONVIF Device Discovery debugging log"};
};

Discover::Discover() : _search(std::make_shared<Search>()) {}

Discover::~Discover() {
    _search->Stop();
}

void Discover::StartDiscover(DiscoverCallback callBack) {
    _search->Start(std::move(callBack));
}

Task<> Discover::StopAsync() {
    const auto search = _search;  // the callback that is dropped now may be what keeps this object alive
    search->Stop();
    return WriteLogFileAsync(search->GetLog());
}

Task<QString> Discover::GetDiscoveryLogAsync() {
    try {
        co_return co_await Utility::ReadAllTextAsync(FileSystem::Child(Folders::Local(), LOG_FILE_NAME));
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception from GetDiscoveryLogAsync():", {ErrorKind::NotFound});
        if (KindOf(ex) != ErrorKind::NotFound) co_return {};
        co_return "Unable to find the discovery log file. Error: " + MessageOf(ex);
    }
}
