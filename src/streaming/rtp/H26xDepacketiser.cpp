/*
 * Takes RTP payloads apart into NAL units and passes these to the output setup and the picture
 * assembler. Each packet is sorted by its NAL type into single unit, aggregate or fragment; all
 * three ways meet in CompleteUnits, which splits at start codes and gives each unit to
 * CompleteUnit. The assembler calls back into OnPicture, which informs the counters and the setup
 * and then the listener. Fragments gather in _unit from packet to packet, so packets have to be
 * passed in the order of the stream. The encoding is fixed at construction.
 */
#include "streaming/rtp/H26xDepacketiser.h"

#include <array>
#include <utility>

#include "codec/NALUnit.h"
#include "core/Text.h"
#include "platform/Error.h"

namespace {

constexpr std::uint8_t kH264STAPA = 24;
constexpr std::uint8_t kH264STAPB = 25;
constexpr std::uint8_t kH264FUA = 28;
constexpr std::uint8_t kH265Aggregation = 48;
constexpr std::uint8_t kH265Fragment = 49;

// The start and end bits lie in the same place in the fragment headers of both encodings, so
// AppendNALData serves both.
constexpr std::uint8_t kFUStart = 0x80;
constexpr std::uint8_t kFUEnd = 0x40;
// For FU-A only. In H.265 this bit belongs to the six-bit unit type, and must not be tested there.
constexpr std::uint8_t kFUAReserved = 0x20;

/// No real SPS is longer; a unit of its type that is has further units inside.
constexpr std::size_t kLargeSPS = 300;

/// The log entry for an H.265 unit type that the standard does not assign; null for the others.
const char* DescribeUnassignedH265Type(std::uint8_t byteNALType) {
    // The tests run from the highest range down, so each needs only its lower bound; 32 to 40 are
    // assigned types and give null.
    if (byteNALType >= 48) return "H.265 UNSPEC48..UNSPEC63 Unspecified                   non-VCL";
    if (byteNALType >= 41) return "H.265 RSV_NVCL41..NVCL47 Reserved                      non-VCL";
    if (byteNALType >= 32) return nullptr;
    if (byteNALType >= 24) return "H.265 RSV  NVCL24..NVCL31   Reserved VCL                   VCL";
    if (byteNALType >= 22) return "H.265 RSV_RAP_VCL22, RSV_RAP_VCL23   Reserved RAP           VCL";
    // What is left after this is 10 to 15, where odd types are reference pictures and even ones
    // are not: 11 gets the R entry, 12 the N entry.
    if (byteNALType >= 16 || byteNALType < 10) return nullptr;
    return byteNALType % 2 ? "H.265 RSV_VCL_R11, ..R13, ..R15   Reserved R VCL          VCL"
                           : "H.265 RSV_VCL_N10, ..N12, ..N14   Reserved N VCL          VCL";
}

// The sizes in the entry leave out the one-byte NAL unit header, hence the - 1 on each.
QString DescribeLargeSPS(std::span<const std::uint8_t> bytes) {
    const QString sText =
        "Large H.26x parameter payload size in in ProcessH26xPayload(): " + QString::number(bytes.size() - 1) + NL +
        "NAL Type: 7" + NL;
    const auto units = SplitNALUnits(bytes);
    if (units.size() < 2) return sText + "Unable to find another NAL unit in this large parameter payload";
    return sText + QString("Found another NAL unit. New first NAL unit size: %1").arg(units[0].size() - 1) + NL +
           QString("Second NAL unit type:%1, size: %2")
               .arg(NALType(VideoEncoding::H264, units[1].front()))
               .arg(units[1].size() - 1);
}

}  // namespace

// The callback holds the address of this object, which is why the class cannot be copied.
// _pictures is built from _encoding, so _encoding has to stay declared before it.
H26xDepacketiser::H26xDepacketiser(RTPContext& context)
    : _context(context),
      _encoding(context.H26xEncoding()),
      _setup(context),
      _pictures(_encoding, [this](const VideoSample& sample) { OnPicture(sample); }) {}

void H26xDepacketiser::ProcessH26XPayload(const RTPPacket& packet) {
    // Setup that earlier packets have made possible is done before this payload adds anything.
    _setup.Advance(packet.ulStreamTime);
    if (_encoding == VideoEncoding::H265) {
        ProcessH265(packet);
    } else {
        ProcessH264(packet);
    }
    // The marker ends a picture only when no fragmented unit is still open. CompleteUnits empties
    // _unit, so bytes left in it mean that the unit's end has not come.
    if (packet.bMarker && _unit.empty()) _pictures.OnMarker();
    // Again, so that the first picture need not wait for the packet after it.
    _setup.Advance(packet.ulStreamTime);
}

void H26xDepacketiser::ProcessH264(const RTPPacket& packet) {
    // NALType reads the first byte, so an empty payload must not get past this point.
    if (packet.payload.empty()) {
        return _context.listener.AddLog(QString("Exception for default H.264 type: iDataCount < 0. iPayloadCount: 0, "
                                                "iDataCount: -1, iStartIndexInit: %1, iStartIndex: %2")
                                            .arg(packet.iStartIndex)
                                            .arg(packet.iStartIndex + 1));
    }
    switch (NALType(_encoding, packet.payload.front())) {
        case kH264STAPA: return ProcessSTAPA(packet);
        case kH264STAPB: return _context.listener.AddLog("Unprocessed H.264 type: 25 - STAP-B ");
        case kH264FUA: return ProcessFUA(packet);
        default: return ProcessSingleUnit(packet.payload, packet.ulStreamTime);
    }
}

void H26xDepacketiser::ProcessSTAPA(const RTPPacket& packet) {
    // After the one-byte STAP-A header, each unit follows its own 16-bit size. A size of 5 takes
    // the next five bytes, and the loop goes on behind them. A size that runs past the payload
    // ends the loop, but the units before it have already been handed on.
    for (Bytes rest = packet.payload.subspan(1); rest.size() > 4;) {
        const std::size_t iSize = Read16(rest, 0);
        rest = rest.subspan(2);
        if (iSize > rest.size()) return;
        if (iSize > 0) {
            ProcessSingleUnit(rest.first(iSize), packet.ulStreamTime);
        } else if (!std::exchange(_bEmptyUnitReported, true)) {
            _context.listener.LogMessage(QString("Negative iDataCount for STAP-A, iDataCount: -1, iPayloadCount: %1, "
                                                 "iStartIndex: %2, iStartIndexInit: %3")
                                             .arg(packet.iPayloadCount)
                                             .arg(packet.iStartIndex + packet.iPayloadCount - std::ssize(rest))
                                             .arg(packet.iStartIndex));
        }
        rest = rest.subspan(iSize);
    }
}

void H26xDepacketiser::ProcessFUA(const RTPPacket& packet) {
    const Bytes payload = packet.payload;
    if (payload.size() < 2) {
        return _context.listener.AddLog(
            QString("iDataCount < 0. iPayloadCount: 1, iStartIndex: %1, iStartIndexInit: %2")
                .arg(packet.iStartIndex + 2)
                .arg(packet.iStartIndex));
    }
    const std::uint8_t byteFUHeader = payload[1];
    // A set reserved bit is only shown as a status; the fragment is used all the same.
    if (byteFUHeader & kFUAReserved) {
        _context.listener.ShowStatus("The reserved R bit of FU-A packet's FU header is not zero");
    }
    // The unit's own header is not sent, so it is put together again: the top three bits come from
    // the first payload byte, the type from the FU header. 0x7C and 0x85 give 0x60 | 0x05 = 0x65,
    // a slice of type 5.
    const std::array header{static_cast<std::uint8_t>((payload[0] & 0xE0) | (byteFUHeader & 0x1F))};
    if (!AppendNALData(byteFUHeader, header, payload.subspan(2), packet.ulStreamTime)) return;

    // Some cameras send SPS, PPS and key frame as one fragmented unit of the SPS's type.
    if (Sets().sPS.empty() && NALType(_encoding, _unit.front()) == H264::NAL_SPS && _unit.size() > 1 + kLargeSPS) {
        _context.listener.AddLog("SPS in ProcessH26xPayload(). ");
        _context.listener.AddLog(DescribeLargeSPS(_unit));
        _setup.SkipPresetup();
    }
    CompleteUnits(_unit, packet.ulStreamTime);
}

void H26xDepacketiser::ProcessH265(const RTPPacket& packet) {
    // The NAL unit header of H.265 has two bytes, and both are needed to read the type and to
    // rebuild a fragment's header.
    if (packet.payload.size() < 2) {
        return _context.listener.AddLog(QString("iPayloadCount: %1 iStartIndex: %2 iStartIndexInit %3")
                                            .arg(packet.iPayloadCount)
                                            .arg(packet.iStartIndex + 2)
                                            .arg(packet.iStartIndex));
    }
    switch (NALUnitHeader(packet.payload).nal_unit_type) {
        case kH265Aggregation: return ProcessH265Aggregation(packet);
        case kH265Fragment: return ProcessH265Fragment(packet);
        default: return ProcessSingleUnit(packet.payload, packet.ulStreamTime);
    }
}

void H26xDepacketiser::ProcessH265Aggregation(const RTPPacket& packet) {
    for (Bytes rest = packet.payload.subspan(2); rest.size() > 6;) {
        const std::size_t iSize = Read16(rest, 0);
        rest = rest.subspan(2);
        if (iSize > rest.size()) return;
        // A unit cannot be shorter than its two-byte header. Here the rest of the packet is given
        // up, whereas ProcessSTAPA steps over an empty unit and goes on.
        if (iSize < 2) return _context.listener.LogMessage("Exception: iDataCount < 0 for H.265.");
        ProcessSingleUnit(rest.first(iSize), packet.ulStreamTime);
        rest = rest.subspan(iSize);
    }
}

void H26xDepacketiser::ProcessH265Fragment(const RTPPacket& packet) {
    const Bytes payload = packet.payload;
    if (payload.size() < 3) {
        return _context.listener.LogMessage(
            "Exception: iDataCount < 0 for H.265. (iPayloadCount < (iStartIndex - iStartIndexInit)): True");
    }
    const std::uint8_t byteFUHeader = payload[2];
    // The type sits in bits 1 to 6 of the first byte, so it is shifted by one, and 0x81 keeps the
    // bits on either side of it. 0x62 with the FU header 0x93 gives 19 << 1 = 0x26, type 19. The
    // second header byte is taken over unchanged.
    const std::array header{static_cast<std::uint8_t>((payload[0] & 0x81) | (byteFUHeader & 0x3F) << 1), payload[1]};
    if (AppendNALData(byteFUHeader, header, payload.subspan(3), packet.ulStreamTime)) {
        CompleteUnits(_unit, packet.ulStreamTime);
    }
}

bool H26xDepacketiser::AppendNALData(std::uint8_t byteFUHeader, Bytes header, Bytes fragment,
                                     std::uint64_t ulStreamTime) {
    // A start bit replaces whatever an unfinished unit left behind. A later fragment with another
    // time belongs to a unit whose start did not come, and the size limit keeps a unit that never
    // ends from growing without bound. Once _unit is empty, fragments are ignored until the next
    // start.
    if (byteFUHeader & kFUStart) {
        _ulTimeStampCurrentPacket = ulStreamTime;
        _unit.assign(header.begin(), header.end());
    } else if (ulStreamTime != _ulTimeStampCurrentPacket || _unit.size() > kMaxPictureBytes) {
        _unit.clear();
    }
    if (_unit.empty()) return false;  // the start of this unit was lost

    _context.counter.AddNALData();
    _unit.insert(_unit.end(), fragment.begin(), fragment.end());
    return byteFUHeader & kFUEnd;
}

void H26xDepacketiser::ProcessSingleUnit(Bytes unit, std::uint64_t ulStreamTime) {
    _context.counter.AddNALData();
    // This only logs; the unit goes on like any other. Reading its first byte relies on the
    // callers, which pass no empty unit.
    if (_encoding == VideoEncoding::H264 && Sets().sPS.empty() && NALType(_encoding, unit.front()) == H264::NAL_SPS &&
        unit.size() > 1 + kLargeSPS) {
        _context.listener.AddLog("PPS in processSingleH264UnitDataAsync(). Caller: ProcessH26XPayload");
    }
    CompleteUnits(unit, ulStreamTime);
}

void H26xDepacketiser::CompleteUnits(Bytes bytes, std::uint64_t ulStreamTime) {
    for (const Bytes unit : SplitNALUnits(bytes)) {
        // The try is inside the loop so that a unit that fails does not take those after it along.
        try {
            CompleteUnit(unit, ulStreamTime);
        } catch (const Error& ex) {
            _context.listener.AddLog("A NAL unit was dropped: " + ex.Message());
        }
    }
    // Cleared only after the loop, because for a fragmented unit `bytes` is a view of _unit. When
    // a single unit arrives between fragments, this also drops the unfinished one.
    _unit.clear();
}

void H26xDepacketiser::CompleteUnit(Bytes unit, std::uint64_t ulStreamTime) {
    const std::uint8_t byteNALType = NALType(_encoding, unit.front());
    if (_encoding == VideoEncoding::H265) {
        if (const char* sEntry = DescribeUnassignedH265Type(byteNALType)) _context.listener.AddLog(sEntry);
    } else if (byteNALType >= kH264STAPA) {
        return _context.listener.AddLog(
            QString("Unhandled undefined H.264 payload type. This should never happen: %1").arg(byteNALType));
    }

    _context.counter.AddNALTypeCount(byteNALType);
    if (!IsSlice(_encoding, byteNALType)) _context.counter.AddNonImageUnit();
    if (_encoding == VideoEncoding::H264 && byteNALType == 0) return;  // unspecified
    // A parameter set is stored and announced before the assembler sees the same unit.
    _setup.Capture(unit);
    _pictures.AddUnit(unit, ulStreamTime);
}

void H26xDepacketiser::OnPicture(const VideoSample& sample) {
    if (_context.counter.Statistics().UireceivedPacketCount == 40) _context.WarnOfMissingAudio();
    _context.counter.AddH26xPicture(sample->uTimeStampTick);
    // The setup hears of the picture first, so the last Advance call in ProcessH26XPayload can act
    // on it within the same packet.
    _setup.CountQueuedPicture();
    _context.listener.OnVideoSample(sample);
}
