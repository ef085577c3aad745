/*
 * Turns the order and arrival times of RTP packets into loss and jitter figures, and these into
 * RTCP receiver reports. A packet is judged against the last accepted one; if it passes, losses
 * and jitter are brought up to date before it becomes the new reference. A report moves the losses
 * gathered since the previous one into the total and starts the next span at the newest sequence
 * number.
 */
#include "streaming/rtp/ReceptionReporter.h"

#include <algorithm>
#include <utility>

#include <QRandomGenerator>
#include <QUuid>

#include "streaming/rtp/RTCP.h"

namespace {

constexpr std::chrono::seconds kReportInterval{10};
/// A sequence number further behind than this is taken as a new beginning, not as a late packet.
constexpr int kLateWindow = 100;
constexpr std::uint32_t kSenderSSRC = 1;

template <std::intmax_t Hertz>
std::int64_t Count(std::chrono::steady_clock::duration elapsed) {
    // Works in whole milliseconds: 40 ms at 90,000 Hz give 3,600 ticks.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * Hertz / 1000;
}

}  // namespace

ReceptionReporter::ReceptionReporter(TimePoint now)
    : _receiverSSRC(QRandomGenerator::global()->bounded(10000)),
      _sUniqueInstance("Pelvaro" + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      _dtLastReceiverReport(now) {}

// The next packet becomes the reference without being compared. The receiver's identity, the cycle
// count and the report timer carry on.
void ReceptionReporter::Reset() {
    _bRTPInitialized = false;
    _iRTPLostPaketsSinceLastReport = _iRTPLostPaketsTotal = _iJitter = 0;
}

bool ReceptionReporter::Accept(std::uint16_t iSequence, std::uint64_t ulStreamTime, TimePoint arrival) {
    if (_bRTPInitialized) {
        // The signed 16-bit difference survives the wrap: 0 after 65535 is a step of 1, whereas
        // 65535 after 0 is -1 and is dropped.
        const auto iStep = static_cast<std::int16_t>(iSequence - _iRTPSequencePre);
        if (iStep <= 0 && iStep > -kLateWindow) return false;
        CountLoss(iSequence);
        // RFC 3550 section 6.4.1
        const std::int64_t lDeviation =
            Count<90'000>(arrival - _arrivalPre) - static_cast<std::int64_t>(ulStreamTime - _ulStreamTimePre);
        // Integer arithmetic: starting at 0, a deviation of 160 ticks gives 10, and a second one
        // gives 19.
        _iJitter += (std::abs(lDeviation) - _iJitter) / 16;
    } else {
        _bRTPInitialized = true;
        _iRTPSequenceReportedPre = iSequence;
    }
    _iRTPSequencePre = iSequence;
    _ulStreamTimePre = ulStreamTime;
    _arrivalPre = arrival;
    return true;
}

void ReceptionReporter::CountLoss(std::uint16_t iSequence) {
    // Sequence number 1 after 65534 adds 2, for the missing 65535 and 0.
    _iRTPLostPaketsSinceLastReport += static_cast<std::uint16_t>(iSequence - _iRTPSequencePre - 1);
    if (iSequence < _iRTPSequencePre) {
        // Keeps the distance to the last report right across the wrap: 65500 becomes -36, so at
        // sequence number 1 the distance is 37.
        _iRTPSequenceReportedPre -= 65536;
        ++_iSequenceCycle;
    }
}

std::optional<std::vector<std::uint8_t>> ReceptionReporter::TakeReceiverReport(TimePoint now) {
    const std::int64_t iExpected = _iRTPSequencePre - _iRTPSequenceReportedPre;
    // Without new packets the distance is 0, which passes the first test as well, so the division
    // below needs its lower bound of 1.
    if (iExpected % 100 != 0 || now - _dtLastReceiverReport <= kReportInterval) return std::nullopt;

    _dtLastReceiverReport = now;
    if (!_dtFirstReceiverReport) _dtFirstReceiverReport = now;
    const std::int64_t iLost = std::exchange(_iRTPLostPaketsSinceLastReport, 0);
    _iRTPLostPaketsTotal += iLost;
    _iRTPSequenceReportedPre = _iRTPSequencePre;

    // The loss is given in 256ths: 5 lost of 100 expected make 12.
    const ReceiverrReport::SSRC block{
        .id = kSenderSSRC,
        .fraction_lost = static_cast<std::uint8_t>(iLost * 256 / std::max<std::int64_t>(1, iExpected)),
        .cumulative_number_of_packets_lost = static_cast<std::uint32_t>(_iRTPLostPaketsTotal),
        .extended_highest_sequence_number_received =
            static_cast<std::uint32_t>(_iSequenceCycle * 65536 + _iRTPSequencePre),
        .interarrival_jitter = static_cast<std::uint32_t>(_iJitter),
        .delay_since_last_SR = static_cast<std::uint32_t>(Count<65536>(now - *_dtFirstReceiverReport)),
    };
    std::vector<std::uint8_t> bytes = ReceiverrReport{_receiverSSRC, block}.serialize();
    const std::vector<std::uint8_t> description = SDES{{_receiverSSRC, {_sUniqueInstance}}}.serialize();
    bytes.insert(bytes.end(), description.begin(), description.end());
    return bytes;
}
