#include "streaming/rtp/RTPReceiver.h"

#include <optional>
#include <utility>

#include "core/Log.h"
#include "core/Text.h"
#include "platform/Error.h"
#include "streaming/rtp/AudioDepacketiser.h"
#include "streaming/rtp/CircularTimeStamp.h"
#include "streaming/rtp/H26xDepacketiser.h"
#include "streaming/rtp/JPEGDepacketiser.h"
#include "streaming/rtp/RTCP.h"
#include "streaming/rtp/ReceptionReporter.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

/// The end of a failure's report: the failure's text and, where that is known, the place that threw it.
QString DescribeFailure(const std::exception& ex) {
    const QString sWhere = PCLUtility::RetrieveStackTrace(ex);
    return MessageOf(ex) + (sWhere.isEmpty() ? QString() : NL + sWhere);
}

}  // namespace

class RTPReceiver::Impl {
public:
    /// Everything that a new transport run starts without.
    struct Run {
        explicit Run(RTPContext& context) : jpeg(context) {}

        std::optional<CircularTimeStamp> videoTime;
        std::optional<CircularTimeStamp> audioTime;
        /// Made with the first packet, when the encoding is settled.
        std::optional<H26xDepacketiser> h26x;
        JPEGDepacketiser jpeg;
        bool bUnhandledEncodingReported = false;
    };

    Impl(RTPListener& listener, TimePoint now) : context(listener), _reporter(now), _audio(context) {}

    void Reset() {
        run = std::make_unique<Run>(context);
        context.counter.Reset();
        _reporter.Reset();
    }

    void ProcessRTPPacket(Bytes abPacket, PackeType pt, TimePoint arrival) {
        const std::optional<RTPHeader> header = RTPHeader::Parse(abPacket);
        if (!header) return;
        if (header->iPayloadCount <= 0) DiagnoseMissingPayload(*header, abPacket, pt);
        std::optional<RTPPacket> packet = RTPPacket::From(*header, abPacket);
        if (!packet) return;

        std::optional<CircularTimeStamp>& time = pt == PackeType::AudioRTP ? run->audioTime : run->videoTime;
        if (!time) time.emplace(packet->uiTimeStamp);
        packet->ulStreamTime = time->GetCurrentTimeStamp(packet->uiTimeStamp);
        context.counter.SetArrival(arrival);

        if (pt == PackeType::AudioRTP) {
            context.counter.AddAudioPacket(packet->uiTimeStamp, packet->ulStreamTime);
            if (!context.description.bMuted) _audio.ProcessAudioPayload(*packet);
        } else if (_reporter.Accept(packet->iSequence, packet->ulStreamTime, arrival)) {
            context.counter.SetLostPackets(_reporter.LostPackets());
            RouteVideo(*packet);
        }
        SendReceiverReport(arrival);
    }

    RTPContext context;
    std::unique_ptr<Run> run = std::make_unique<Run>(context);  ///< never empty; `Reset` replaces it whole
    const ParameterSets noSets{};

private:
    bool IsJPEG() const { return context.description.iVideoPayloadtype == RTPDescription::kPayloadTypeJPEG; }

    void RouteVideo(const RTPPacket& packet) {
        const QString& sName = context.description.sVideoEncodingName;
        if (IsJPEG()) {
            if (packet.bExtension) run->jpeg.ProcessExtension(packet);
            run->jpeg.ProcessJPEGPayload(packet);
        } else if (sName == u"H264" || sName == u"H265") {
            ProcessH26XPayload(packet);
        } else if (sName == u"MP4V-ES") {
            ProcessMP4VPayload();
        } else if (!std::exchange(run->bUnhandledEncodingReported, true)) {
            context.listener.LogMessage("Unhandled sVideoEncodingName:" + sName);
        }
    }

    void ProcessH26XPayload(const RTPPacket& packet) {
        if (!run->h26x) run->h26x.emplace(context);
        try {
            run->h26x->ProcessH26XPayload(packet);
        } catch (const std::exception& ex) {
            context.listener.LogMessage("Exception from ProcessH26XPayload(). " + DescribeFailure(ex));
        }
    }

    /// MPEG-4 Visual is counted, not decoded.
    void ProcessMP4VPayload() {
        context.counter.AddMP4VPacket();
        const std::uint64_t iCount = context.counter.Statistics().UireceivedPacketCount;
        if (iCount > 30 && iCount % 5 == 0) context.WarnOfMissingAudio();
    }

    void SendReceiverReport(TimePoint now) {
        try {
            if (const auto report = _reporter.TakeReceiverReport(now)) context.listener.SendRTCPReport(*report);
        } catch (const std::exception& ex) {
            context.listener.LogMessage("Exception in sendReceiverReport():" + MessageOf(ex));
        }
    }

    /// Describes the first packet whose header leaves no room for a payload.
    void DiagnoseMissingPayload(const RTPHeader& header, Bytes abPacket, PackeType pt) {
        const bool bExtensionFillsPacket = header.bExtension && header.iStartIndex >= std::ssize(abPacket);
        const bool bHeaderTooLong = header.iPayloadCount < 0 && !header.bPadding;
        if (!(bExtensionFillsPacket || bHeaderTooLong) || std::exchange(_bDebugMessageSent, true)) return;

        if (!bExtensionFillsPacket) {
            context.listener.LogMessage(
                QString("Exception: iPayloadCount < 0 for H.264. iPayloadCount: %1, iStartIndex: %2,  "
                        "abPacket.Length: %3, abPacket[abPacket.Length - 1]: %4, bPadding: False")
                    .arg(header.iPayloadCount)
                    .arg(header.iStartIndex)
                    .arg(abPacket.size())
                    .arg(abPacket.back()));
        } else if (pt != PackeType::VideoRTP || !IsJPEG()) {
            context.listener.AddLog(
                QString("iStartIndex >= abPacket.Length for RTP packet. iStartIndex: %1,  abPacket.Length: %2, "
                        "abPacket[abPacket.Length - 1]: %3, usExtension: %4 usExtLength: %5, "
                        "pt: %6, iVideoPayloadtype: %7")
                    .arg(header.iStartIndex)
                    .arg(abPacket.size())
                    .arg(abPacket.back())
                    .arg(QString::number(header.usExtension, 16).toUpper())
                    .arg(header.usExtLength)
                    .arg(ToString(pt))
                    .arg(context.description.iVideoPayloadtype));
        }
    }

    ReceptionReporter _reporter;
    AudioDepacketiser _audio;
    bool _bDebugMessageSent = false;
};

RTPReceiver::RTPReceiver(RTPListener& listener, TimePoint now) : _impl(std::make_unique<Impl>(listener, now)) {}

RTPReceiver::~RTPReceiver() = default;

void RTPReceiver::Reset() {
    _impl->Reset();
}

void RTPReceiver::Configure(RTPDescription description) {
    _impl->context.Configure(std::move(description));
}

void RTPReceiver::ProcessRTPandRTCPPacket(PackeType pt, Bytes abPacket, TimePoint arrival) {
    RTPListener& listener = _impl->context.listener;
    const bool bRTP = pt == PackeType::VideoRTP || pt == PackeType::AudioRTP;
    try {
        switch (pt) {
            case PackeType::VideoRTP:
            case PackeType::AudioRTP: return _impl->ProcessRTPPacket(abPacket, pt, arrival);
            case PackeType::VideoRTPCP: return CheckRTCPPacket(abPacket);
            case PackeType::AudioRTPCP: return;
        }
        throw Error(ErrorKind::InvalidArgument, "Unknown packet type");
    } catch (const std::exception& ex) {
        if (bRTP) {
            listener.LogMessage("Exception in ProcessRTPPacket(). PackeType:" + ToString(pt) + " " +
                                DescribeFailure(ex));
        } else {
            listener.AddLog("Process_RTP_RTCP_Packet() Error.  PackeType: " + ToString(pt) +
                            " Exception:" + MessageOf(ex));
        }
    }
}

bool RTPReceiver::HasReceivedRTP() const {
    return _impl->run->videoTime || _impl->run->audioTime;
}

const ParameterSets& RTPReceiver::GetParameterSets() const {
    return _impl->run->h26x ? _impl->run->h26x->Sets() : _impl->noSets;
}

const RTPStatistics& RTPReceiver::Statistics() const {
    return _impl->context.counter.Statistics();
}
