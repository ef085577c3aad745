#pragma once

#include <array>
#include <optional>

#include "streaming/rtp/PackeType.h"
#include "streaming/rtsp/CircularByteBuffer.h"
#include "streaming/rtsp/RTSPResponse.h"

/// Cuts what comes in on an RTSP connection into answers and interleaved packets ("$", channel, 16-bit length).
/// Whatever is neither is dropped. It does no I/O, and what it holds back is bounded.
class Demultiplexer {
public:
    /// A call may set channels, and it counts for the very next bytes; it must not destroy the demultiplexer.
    class Listener {
    public:
        virtual ~Listener() = default;
        /// The bytes are only lent.
        virtual void OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket) = 0;
        virtual void OnResponse(const RTSPResponse& response) = 0;
        /// The tunnel's GET leg has been accepted.
        virtual void OnGetChannelEstablished() = 0;
        virtual void AddLog(const QString& sEntry) = 0;
        /// An answer or stray lines, for the communication log.
        virtual void LogText(const QString& sText) = 0;
    };

    /// With `bTunnel` the first "200" answer is taken as that of the tunnel's GET leg.
    Demultiplexer(Listener& listener, bool bTunnel) : _listener(listener), _bGetChannelEstablished(!bTunnel) {}

    void SetChannel(PackeType pt, int iChannel) { _channels.at(static_cast<std::size_t>(pt)) = iChannel; }

    /// Takes everything out of the ring but the beginning of a packet.
    void ProcessData(CircularByteBuffer& cbbData);

    /// Whether an answer is shorter, so far, than its Content-Length says.
    bool IsWaitingForBody() const { return _unfinished.has_value(); }
    /// For when no further bytes come. Some cameras declare more than they send: such an answer is handed on if it
    /// has no description to wait for, or already shows both tracks.
    void GiveUpWaiting();

private:
    std::optional<PackeType> KindOfChannel(int iChannel) const;
    bool TakePacket(CircularByteBuffer& cbbData, PackeType pt);
    void ProcessText();
    bool TakeHead();
    bool TakeBody();
    void FinishAnswer(qsizetype iBodyLength);
    void DropText(qsizetype iCount);
    void DropGarbage();

    Listener& _listener;
    bool _bGetChannelEstablished;
    std::array<std::optional<int>, 4> _channels;
    std::vector<std::uint8_t> _abPacket = std::vector<std::uint8_t>(0x10000);

    QByteArray _listTextData;
    bool _bNewText = false;
    std::optional<RTSPResponse> _unfinished;  // its head has been taken out of the text
    qsizetype _iBodyLength = 0;
};
