#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

/// Follows the sequence numbers and arrival times of the video packets, and reports on them to the sender.
class ReceptionReporter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit ReceptionReporter(TimePoint now);

    /// Starts the order check, the loss counts and the jitter anew with the next packet.
    void Reset();

    /// Counts a video packet. False for a duplicate or a late packet, which is to be dropped.
    bool Accept(std::uint16_t iSequence, std::uint64_t ulStreamTime, TimePoint arrival);

    /// The packets lost since the last `Reset`.
    std::int64_t LostPackets() const { return _iRTPLostPaketsTotal + _iRTPLostPaketsSinceLastReport; }

    /// A receiver report followed by a source description, when one is due: about every 10 s.
    std::optional<std::vector<std::uint8_t>> TakeReceiverReport(TimePoint now);

private:
    void CountLoss(std::uint16_t iSequence);

    const std::uint32_t _receiverSSRC;
    const QString _sUniqueInstance;

    bool _bRTPInitialized = false;
    std::int64_t _iRTPSequencePre = 0;
    std::int64_t _iRTPSequenceReportedPre = 0;
    std::int64_t _iSequenceCycle = 0;
    std::int64_t _iRTPLostPaketsSinceLastReport = 0;
    std::int64_t _iRTPLostPaketsTotal = 0;

    std::int64_t _iJitter = 0;
    std::uint64_t _ulStreamTimePre = 0;
    TimePoint _arrivalPre;

    TimePoint _dtLastReceiverReport;
    std::optional<TimePoint> _dtFirstReceiverReport;
};
