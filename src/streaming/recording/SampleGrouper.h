#pragma once

#include <functional>
#include <optional>

#include "mp4/SampleGroup.h"

/// Gathers one track's samples into groups of equal duration. A sample's duration is the time to the next one, so the
/// newest sample is held back.
class SampleGrouper {
public:
    /// A group is not extended once it is this long.
    static constexpr std::uint32_t SAMPLE_GROUP_LENGTH_S = 3;
    /// A longer step from one sample to the next is a break in the stream's time, not a duration.
    static constexpr std::int64_t kStepMaxS = 10;

    /// Told the whole seconds of the step when a picture is dropped because the stream began anew behind it.
    using DropHandler = std::function<void(std::int64_t iSeconds)>;

    /// `uiUsualDuration` stands in until the stream has shown its own.
    SampleGrouper(std::uint32_t uiTimeScale, std::uint32_t uiUsualDuration, DropHandler onDrop = {});

    /// `iTime` is the decoding time in the track's time scale.
    void Add(MP4::RecordedSample sample, std::int64_t iTime);
    /// Queues everything: the held-back sample gets the duration of the one before it.
    void Flush();
    /// Gives every sample one duration, and the held-back sample a time on another clock.
    void Retime(std::uint32_t uiDuration, std::int64_t iHeldTime);

    /// The closed groups.
    const MP4::SampleGroups& Queue() const { return _queue; }
    /// Takes the closed groups but for the last `uiLeft`.
    MP4::SampleGroups Take(std::size_t uiLeft = 0);
    /// The oldest sample, be it queued, in the open group or held back. Null when there is none.
    const MP4::RecordedSample* First() const;
    void RemoveFirst();
    void RemoveFirstGroup();
    void Clear();

    /// The length of the closed groups, in seconds.
    double QueuedSpan() const { return Seconds(_uiQueued); }
    /// The length of all samples, and of `uiComing` more, in seconds.
    double Span(std::size_t uiComing = 0) const;
    /// The length of all samples that were ever grouped, in the track's time scale.
    std::uint64_t TotalGrouped() const { return _uiTotalGrouped; }
    std::size_t KeyFrameCount() const;

private:
    void PlaceHeldSample(std::uint32_t uiDuration);
    void FinishGroup();
    double Seconds(std::uint64_t uiDuration) const { return static_cast<double>(uiDuration) / _uiTimeScale; }

    std::uint32_t _uiTimeScale;
    std::uint32_t _uiUsualDuration;
    DropHandler _onDrop;
    MP4::SampleGroups _queue;
    MP4::SampleGroup _current;
    std::optional<MP4::RecordedSample> _held;
    std::int64_t _iHeldTime = 0;
    std::uint32_t _uiLastDuration;
    std::uint64_t _uiQueued = 0;
    std::uint64_t _uiTotalGrouped = 0;
    std::size_t _uiStandstill = 0;  ///< samples in a row that brought no time
};
