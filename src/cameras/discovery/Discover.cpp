#include "cameras/discovery/Discover.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <map>
#include <mutex>

#include "cameras/discovery/DiscoveryMessages.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "platform/MainThread.h"
#include "streaming/StreamThread.h"

namespace {

constexpr quint16 iPortWSDiscovery = 3702;
constexpr char sAddressWSDiscovery[] = "239.255.255.250";
constexpr char LOG_FILE_NAME[] = "discovery_log.txt";
constexpr auto kProbingTime = 16s;
constexpr auto kProbeInterval = 600ms;
/// What the log keeps of one answer.
constexpr qsizetype kLoggedOfAnswer = 2000;
/// Datagrams read at one turn of the discovery thread's event loop, so that a flood cannot hold that thread.
constexpr int kDatagramsAtOnce = 32;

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

/// A device, or a status text.
struct Report {
    std::optional<DiscoveredDevice> device;
    QString sMessage;
};

/// The reports on their way from the discovery thread to the UI thread. Of each device only the newest waits, so a
/// device that keeps changing its answer cannot fill it.
class Outbox {
public:
    /// True when the box was empty, so that the UI thread needs to be woken.
    bool Put(Report report) {
        const std::scoped_lock lock(_mutex);
        if (report.device) {
            const auto waiting = std::ranges::find_if(
                _reports, [&](const Report& r) { return r.device && r.device->Key() == report.device->Key(); });
            if (waiting != _reports.end()) {
                *waiting = std::move(report);
                return false;
            }
        }
        _reports.push_back(std::move(report));
        return _reports.size() == 1;
    }

    std::vector<Report> Take() {
        const std::scoped_lock lock(_mutex);
        return std::exchange(_reports, {});
    }

private:
    std::mutex _mutex;
    std::vector<Report> _reports;
};

/// Sends the probes, reads and parses the answers and decides which to report, on a thread of its own: answers
/// arrive as fast as a host on the network cares to send them.
class Prober : public QObject {
public:
    Prober(std::shared_ptr<Outbox> outbox, std::function<void()> wake, std::shared_ptr<DebugLogger> log)
        : _outbox(std::move(outbox)), _wake(std::move(wake)), _debugLogger(std::move(log)) {
        _probing.setParent(this);
        _probing.callOnTimeout(this, [this] { Probe(); });
    }

    /// Begins a run: the devices are reported anew, and probes go out for a while.
    void Start() {
        _devices.clear();
        if (_sockets.empty()) {
            for (const LocalAddress& local : LocalAddresses()) Open(local);
        }
        if (_sockets.empty()) {
            _debugLogger->AddLog("There is no IPv4 address to probe from.");
            return Tell({std::nullopt, "Discovery failed"});
        }
        _deadline.setRemainingTime(Scaled(kProbingTime));
        SendProbes();
        _probing.start(kProbeInterval);
    }

    /// A device whose report could not be delivered is reported again at its next answer.
    void Forget(const QString& sKey) { _devices.erase(sKey); }

    /// Ends the search and logs what it dropped.
    void Finish() {
        _probing.stop();
        for (QUdpSocket* socket : _sockets) socket->close();
        if (_iUnkept > 0 || _iTooLong > 0) {
            _debugLogger->AddLog(QString("Answers dropped: %1 of devices beyond the %2 that a search keeps, %3 longer "
                                         "than %4 bytes.")
                                     .arg(_iUnkept)
                                     .arg(Discover::kDevicesKept)
                                     .arg(_iTooLong)
                                     .arg(Discover::kLongestAnswer));
        }
    }

private:
    void Open(const LocalAddress& local) {
        auto* socket = new QUdpSocket(this);
        if (!socket->bind(local.address, 0)) {
            _debugLogger->AddLog("Cannot bind " + local.address.toString() + ": " + socket->errorString());
            return delete socket;
        }
        socket->setMulticastInterface(local.networkInterface);
        if (!socket->joinMulticastGroup(QHostAddress(sAddressWSDiscovery), local.networkInterface)) {
            _debugLogger->AddLog(socket->errorString());  // answers are sent to the socket itself, so they still come
        }
        QObject::connect(socket, &QUdpSocket::readyRead, this, [this, socket] {
            Guarded("Exception from ReceiveData() in Discovery:", [&] { ReceiveData(*socket); });
        });
        _sockets.push_back(socket);
    }

    void Probe() {
        if (!_deadline.hasExpired()) return SendProbes();
        _probing.stop();
        // Each address says so for itself.
        for (std::size_t i = 0; i < _sockets.size() && _devices.empty(); ++i) {
            Tell({std::nullopt, "No devices have been discovered."});
        }
    }

    void SendProbes() {
        for (QUdpSocket* socket : _sockets) {
            SendProbe(*socket, MakeProbeMessage());
            SendProbe(*socket, MakeResolveMessage());
        }
    }

    void SendProbe(QUdpSocket& socket, const QByteArray& message) {
        if (socket.writeDatagram(message, QHostAddress(sAddressWSDiscovery), iPortWSDiscovery) < 0) {
            _debugLogger->AddLog("Cannot probe from " + socket.localAddress().toString() + ": " + socket.errorString());
        }
    }

    void ReceiveData(QUdpSocket& socket) {
        for (int i = 0; i < kDatagramsAtOnce && socket.hasPendingDatagrams(); ++i) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (!datagram.isValid()) return _debugLogger->AddLog(socket.errorString());
            Handle(datagram.data());
        }
    }

    void Handle(const QByteArray& answer) {
        if (answer.size() > Discover::kLongestAnswer) {
            ++_iTooLong;
            return;
        }
        const auto device = ParseDiscoveryAnswer(answer);
        const auto kept = device ? _devices.find(device->Key()) : _devices.end();
        if (device && kept == _devices.end() && std::ssize(_devices) >= Discover::kDevicesKept) {
            ++_iUnkept;
            return;
        }
        _debugLogger->AddLog("Discovery message received.");
        const QString sAnswer = QString::fromUtf8(answer);
        _debugLogger->AddLog(sAnswer.size() <= kLoggedOfAnswer
                                 ? sAnswer
                                 : sAnswer.first(kLoggedOfAnswer) + QString("... (%1 bytes)").arg(answer.size()));
        if (!device) return;

        // Only a digest of what each device said is kept here: the list of the UI holds the devices.
        const std::size_t said =
            qHashMulti(0, device->sxAddresses, device->asTypes, device->asScopes, device->sEndpointReferenceAddress);
        if (kept != _devices.end() && kept->second == said) return;
        _devices.insert_or_assign(device->Key(), said);  // the newest answer wins
        Tell({device, {}});
    }

    void Tell(Report report) {
        if (_outbox->Put(std::move(report))) _wake();
    }

    const std::shared_ptr<Outbox> _outbox;
    const std::function<void()> _wake;
    const std::shared_ptr<DebugLogger> _debugLogger;
    std::vector<QUdpSocket*> _sockets;  ///< Children of this object.
    QTimer _probing;
    QDeadlineTimer _deadline;
    std::map<QString, std::size_t> _devices;  ///< By `DiscoveredDevice::Key`.
    int _iUnkept = 0;
    int _iTooLong = 0;
};

Task<> FinishAsync(Prober* prober, AsyncEvent finished) {
    prober->Finish();
    finished.Set();
    co_return;
}

}  // namespace

/// The side of a search on the UI thread. Shared with the reports on their way, so that the callback may stop or
/// destroy its `Discover`.
class Discover::Search : public std::enable_shared_from_this<Search> {
public:
    ~Search() { Stop(); }

    void Start(DiscoverCallback callBack) {
        if (_stopped.IsCancelled()) return;
        _callBack = std::move(callBack);
        if (!_thread) {
            // The prober lives until the thread ends, and calls on it are queued there.
            auto prober = std::make_unique<Prober>(_outbox, Waker(), _debugLogger);
            _prober = prober.get();
            _thread = std::make_unique<StreamThread>(
                std::move(prober), [prober = _prober, finished = _finished] { return FinishAsync(prober, finished); });
        }
        _thread->Post([prober = _prober] { prober->Start(); });
    }

    void Stop() {
        _stopped.Cancel();
        _callBack = nullptr;
        _thread.reset();  // finishes the prober
        if (!_prober) _finished.Set();
    }

    /// The log, once the prober has added its last lines.
    Task<QString> GetLogAsync() const {
        const auto self = shared_from_this();
        co_await _finished.WaitAsync();
        co_return _debugLogger->GetLog();
    }

private:
    std::function<void()> Waker() {
        return [weak = weak_from_this()] {
            PostToMainThread([weak] {
                if (const auto self = weak.lock()) self->Deliver();
            });
        };
    }

    void Deliver() {
        for (const Report& report : _outbox->Take()) {
            if (_stopped.IsCancelled()) return;
            try {
                // A copy, since the callback may replace or clear itself.
                if (const auto callBack = _callBack) callBack(report.device, report.sMessage);
            } catch (const std::exception& ex) {
                _debugLogger->AddLogEx(ex);
                if (report.device && _thread) {
                    _thread->Post([prober = _prober, sKey = report.device->Key()] { prober->Forget(sKey); });
                }
            }
        }
    }

    DiscoverCallback _callBack;
    CancelToken _stopped;
    const std::shared_ptr<Outbox> _outbox = std::make_shared<Outbox>();
    const std::shared_ptr<DebugLogger> _debugLogger =
        std::make_shared<DebugLogger>("ONVIF Device Discovery debugging log");
    Prober* _prober = nullptr;  ///< Belongs to its thread.
    std::unique_ptr<StreamThread> _thread;
    AsyncEvent _finished;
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
    co_await WriteLogFileAsync(co_await search->GetLogAsync());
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
