#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QUdpSocket>

#include "streaming/rtp/PackeType.h"

class DecoderLog;

/// The four datagram sockets of a stream: RTP on an even port and RTCP on the next, for video and for audio. Only
/// datagrams from the camera are taken.
class UDPChannels {
public:
    using OnPacket = std::function<void(PackeType, std::span<const std::uint8_t>)>;

    /// Binds the sockets. `log` must outlive the channels, and `onPacket` must not destroy them.
    UDPChannels(const QHostAddress& camera, DecoderLog& log, OnPacket onPacket);

    /// Empty when no port could be had.
    QString LocalPort(PackeType pt) const;
    /// Takes datagrams from this host too. Anything but a numeric address is ignored.
    void AllowSource(const QString& sHost);

    /// Sends to where the first video RTCP packet came from; nothing before there has been one.
    void SendRTCPReport(std::span<const std::uint8_t> report);

private:
    void OpenPair(PackeType rtp, PackeType rtcp);
    std::unique_ptr<QUdpSocket> Bind(quint16 uiPort) const;
    void ReceiveUDPData(std::unique_ptr<QUdpSocket> socket, PackeType pt);
    void ReadDatagrams(PackeType pt);
    const std::unique_ptr<QUdpSocket>& Socket(PackeType pt) const { return _sockets.at(static_cast<std::size_t>(pt)); }

    DecoderLog& _log;
    OnPacket _onPacket;
    QList<QHostAddress> _sources;  // the camera comes first
    std::vector<std::uint8_t> _abDatagram = std::vector<std::uint8_t>(0x10000);
    QHostAddress _reportAddress;
    quint16 _uiReportPort = 0;
    std::array<std::unique_ptr<QUdpSocket>, 4> _sockets;
};
