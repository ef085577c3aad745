#include "streaming/rtp/AudioDepacketiser.h"

#include <utility>

#include "codec/BitStream.h"
#include "codec/G711.h"
#include "platform/Error.h"

void AudioDepacketiser::ProcessAudioPayload(const RTPPacket& packet) {
    if (_context.description.ClockRateAudioHZ <= 0) return;
    const auto is = [this](QStringView sName) {
        return _context.description.AudioEncodingName.compare(sName, Qt::CaseInsensitive) == 0;
    };
    try {
        if (is(u"MPEG4-GENERIC")) {
            const auto unit = FindAccessUnit(packet.payload);
            QueueAudioData(packet.ulStreamTime, {unit.begin(), unit.end()});
        } else if (is(u"G.711 PCMU")) {
            QueueAudioData(packet.ulStreamTime, G711::DecodeG711MuLawBytes(packet.payload));
        } else if (is(u"G.711 PCMA")) {
            QueueAudioData(packet.ulStreamTime, G711::DecodeG711ALawBytes(packet.payload));
        }
    } catch (const Error& ex) {
        _context.listener.AddLog(ex.Message());
    }
}

std::span<const std::uint8_t> AudioDepacketiser::FindAccessUnit(std::span<const std::uint8_t> payload) {
    BitQueue bits(payload);
    if (bits.Count() <= 16) return {};
    const std::size_t iStart = (bits.ReadUShort(16) + 16 + 7) / 8;
    const std::size_t iSize = bits.ReadUShort(_context.description.sizeLength);
    bits.ReadUShort(_context.description.indexLength);

    if (iStart + iSize > payload.size()) {
        throw Error(ErrorKind::InvalidData, "audio packet is too short per the embedded AU size.");
    }
    if (iStart + iSize < payload.size()) {
        if (!std::exchange(_bUnusedTailReported, true)) {
            _context.listener.LogMessage("audio packet has unused bits at its tail. There may be an error.");
        }
        return {};
    }
    return payload.subspan(iStart);
}

void AudioDepacketiser::QueueAudioData(std::uint64_t ulStreamTime, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint64_t uTimeStampTick = ToTicks(ulStreamTime, _context.description.ClockRateAudioHZ);
    auto sample = std::make_shared<SliceData>(SliceData{uTimeStampTick, ulStreamTime});
    sample->queueData.emplace_back(std::move(bytes));
    _context.counter.AddAudioSample();
    _context.listener.OnAudioSample(sample);
}
