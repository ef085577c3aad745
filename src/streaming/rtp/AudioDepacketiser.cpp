/*
 * Turns each audio packet into timed samples for the listener. The encoding name in the
 * description chooses the path: a G.711 payload is decoded into one sample, an AAC payload is
 * split into access units that become a sample each. Both paths end in QueueAudioData, which sets
 * the time in ticks, counts the sample and hands it on. An Error thrown on the way is caught in
 * ProcessAudioPayload, so it costs the rest of that packet and not the run.
 */
#include "streaming/rtp/AudioDepacketiser.h"

#include <utility>

#include "codec/G711.h"
#include "platform/Error.h"

void AudioDepacketiser::ProcessAudioPayload(const RTPPacket& packet) {
    // ToTicks converts by this rate, so without a positive one no sample could be given a time.
    if (_context.description.ClockRateAudioHZ <= 0) return;
    const auto is = [this](QStringView sName) {
        return _context.description.AudioEncodingName.compare(sName, Qt::CaseInsensitive) == 0;
    };
    try {
        if (is(u"MPEG4-GENERIC")) {
            ProcessAACPayload(packet);
        } else if (is(u"G.711 PCMU")) {
            QueueAudioData(packet.ulStreamTime, G711::DecodeG711MuLawBytes(packet.payload));
        } else if (is(u"G.711 PCMA")) {
            QueueAudioData(packet.ulStreamTime, G711::DecodeG711ALawBytes(packet.payload));
        }
    } catch (const Error& ex) {
        _context.listener.AddLog(ex.Message());
    }
}

void AudioDepacketiser::ProcessAACPayload(const RTPPacket& packet) {
    const RTPDescription& description = _context.description;
    const auto [units, fault] = ReadAccessUnits(packet.payload, description.auHeaderFormat);
    switch (fault) {
        case AccessUnits::Fault::None: break;
        case AccessUnits::Fault::TooShort:
            throw Error(ErrorKind::InvalidData, "audio packet is too short per the embedded AU size.");
        case AccessUnits::Fault::BadFormat:
            // The exchange returns the old flag, so only the first such packet is logged. A packet
            // that is too short throws instead, and is logged each time.
            if (!std::exchange(_bBadFormatReported, true)) {
                _context.listener.AddLog("The AU headers of the audio cannot be read as described.");
            }
            return;
        case AccessUnits::Fault::UnusedTail:
            if (!std::exchange(_bUnusedTailReported, true)) {
                _context.listener.LogMessage("audio packet has unused bits at its tail. There may be an error.");
            }
            return;
    }
    // The packet's time is that of its first unit; the others follow it by their index.
    for (const auto& [uiIndex, bytes] : units) {
        // With a constantDuration of 1024, the unit of index 2 in a packet at 5000 is queued at
        // 5000 + 2 * 1024 = 7048.
        const std::uint64_t ulOffset =
            std::uint64_t{uiIndex} * static_cast<std::uint64_t>(description.constantDuration);
        QueueAudioData(packet.ulStreamTime + ulOffset, {bytes.begin(), bytes.end()});
    }
}

void AudioDepacketiser::QueueAudioData(std::uint64_t ulStreamTime, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint64_t uTimeStampTick = ToTicks(ulStreamTime, _context.description.ClockRateAudioHZ);
    auto sample = std::make_shared<SliceData>(SliceData{uTimeStampTick, ulStreamTime});
    sample->queueData.emplace_back(std::move(bytes));
    _context.counter.AddAudioSample();
    _context.listener.OnAudioSample(sample);
}
