/*
 * Opens a pair of local UDP sockets each for video and audio, and hands on the datagrams that come
 * from known addresses. The constructor binds the pairs; after that `readyRead` drives
 * `ReadDatagrams`, which reads every datagram into the same buffer and gives the callback a view
 * of it, good only until the next read. The first accepted datagram on the video RTCP socket also
 * fixes where `SendRTCPReport` writes. Too few free ports are reported, not thrown, and leave
 * sockets unset.
 */
#include "streaming/rtsp/UDPChannels.h"

#include <QNetworkProxy>

#include "core/Log.h"
#include "core/Reports.h"
#include "streaming/rtsp/DecoderLog.h"

namespace {

constexpr int kPairAttempts = 100;
/// A key frame arrives as one burst. The system grants as much of this as its limit allows.
constexpr int kReceiveBufferSize = 4 * 1024 * 1024;
/// After so many datagrams the thread's other sockets and timers get their turn.
constexpr int kDatagramsPerTurn = 256;

}  // namespace

UDPChannels::UDPChannels(const QHostAddress& camera, DecoderLog& log, OnPacket onPacket)
    : _log(log), _onPacket(std::move(onPacket)), _sources{camera} {
    _log.ShowStatus("Creating video data UDP channels...");
    OpenPair(PackeType::VideoRTP, PackeType::VideoRTPCP);
    _log.ShowStatus("Creating audio data UDP channels...");
    OpenPair(PackeType::AudioRTP, PackeType::AudioRTPCP);

    // `OpenPair` stores both sockets of a pair or neither, so looking at the RTCP ones is enough.
    if (!Socket(PackeType::VideoRTPCP) || !Socket(PackeType::AudioRTPCP)) {
        const QString sText = "Unable to find the needed free ports for all UDP channels.";
        Utility::LogMessageJsonAsync(sText);
        _log.ShowStatus(sText);
    }
}

void UDPChannels::OpenPair(PackeType rtp, PackeType rtcp) {
    std::vector<std::unique_ptr<QUdpSocket>> unusable;  // held, so that their ports are not offered again
    for (int i = 0; i < kPairAttempts; ++i) {
        auto first = Bind(0);
        if (!first) {
            _log.AddLog("dsRTPVideo.Information.LocalPort is empty or null");
            continue;
        }
        // RTP needs an even port and RTCP the next one: 50000 is tried with 50001, while 50001 is
        // put aside at once. An even port is at most 65534, so adding one cannot overflow.
        if (auto second = first->localPort() % 2 == 0 ? Bind(first->localPort() + 1) : nullptr) {
            ReceiveUDPData(std::move(first), rtp);
            ReceiveUDPData(std::move(second), rtcp);
            return;
        }
        unusable.push_back(std::move(first));
    }
}

std::unique_ptr<QUdpSocket> UDPChannels::Bind(quint16 uiPort) const {
    // The first source is the camera's address from the constructor; later ones are appended, so
    // it keeps deciding the address family.
    const bool bIPv6 = _sources.first().protocol() == QAbstractSocket::IPv6Protocol;
    auto socket = std::make_unique<QUdpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    if (!socket->bind(bIPv6 ? QHostAddress::Any : QHostAddress::AnyIPv4, uiPort, QUdpSocket::DontShareAddress)) {
        return nullptr;
    }
    // Has to follow `bind`: before that there is no native socket to take the option.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferSize);
    return socket;
}

void UDPChannels::ReceiveUDPData(std::unique_ptr<QUdpSocket> socket, PackeType pt) {
    QObject::connect(socket.get(), &QUdpSocket::readyRead,
                     [this, pt] { Guarded("Exception in reading UDP data:", [&] { ReadDatagrams(pt); }); });
    _sockets.at(static_cast<std::size_t>(pt)) = std::move(socket);
}

void UDPChannels::ReadDatagrams(PackeType pt) {
    auto& socket = *Socket(pt);
    for (int i = 0; i < kDatagramsPerTurn && socket.hasPendingDatagrams(); ++i) {
        QHostAddress sender;
        quint16 uiPort = 0;
        const auto iSize =
            socket.readDatagram(reinterpret_cast<char*>(_abDatagram.data()), std::ssize(_abDatagram), &sender, &uiPort);
        if (iSize < 0) {
            PCLUtility::AddLog("Exception in reading UDP data:" + socket.errorString());
            return;
        }
        // `isEqual` also matches an IPv4 address with its IPv6-mapped form, which a socket bound
        // to both families can report.
        const auto isSender = [&](const QHostAddress& source) { return source.isEqual(sender); };
        // Comes before the report address is noted, so that a datagram from an unknown host can
        // neither reach the callback nor become the target of the reports.
        if (iSize == 0 || std::ranges::none_of(_sources, isSender)) continue;

        if (pt == PackeType::VideoRTPCP && _reportAddress.isNull()) {
            _reportAddress = sender;
            _uiReportPort = uiPort;
            _log.ShowStatus("Remote address: " + sender.toString() + " UDP Port: " + QString::number(uiPort));
        }
        _onPacket(pt, std::span(_abDatagram).first(iSize));
    }
}

QString UDPChannels::LocalPort(PackeType pt) const {
    return Socket(pt) ? QString::number(Socket(pt)->localPort()) : QString();
}

void UDPChannels::AllowSource(const QString& sHost) {
    // `QHostAddress` parses numeric addresses only, so a host name gives a null address and is
    // ignored, as is a source already listed.
    if (const QHostAddress source(sHost); !source.isNull() && !_sources.contains(source)) _sources << source;
}

void UDPChannels::SendRTCPReport(std::span<const std::uint8_t> report) {
    // Nothing can go until the camera has sent on the video RTCP socket. An address that is set
    // also proves that this socket exists, which the next line relies on.
    if (_reportAddress.isNull()) return;
    auto& socket = *Socket(PackeType::VideoRTPCP);
    const auto* data = reinterpret_cast<const char*>(report.data());
    if (socket.writeDatagram(data, std::ssize(report), _reportAddress, _uiReportPort) < 0) {
        _log.AddLog("Exception from SendRTCPReport(). " + socket.errorString());
    }
}
