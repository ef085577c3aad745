/*
 * Settles how long each sample lasts and packs samples into groups that store one duration for all
 * of theirs. A sample moves from the held slot through the open group to the queue of closed
 * groups, and gets its duration on leaving the held slot. `_uiQueued` mirrors the queue's length,
 * so whatever changes the queue must adjust it too.
 */
#include "streaming/recording/SampleGrouper.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

/// Trimming and fragments go by length, so samples must gain some even when the camera's clock has stopped. The count
/// is high enough for the wall clock to take over first where it is going to.
constexpr std::size_t kStandstillMax = 400;

}  // namespace

// A scale of 0, as the audio track has at first, becomes 1 because lengths are divided by it.
SampleGrouper::SampleGrouper(std::uint32_t uiTimeScale, std::uint32_t uiUsualDuration, DropHandler onDrop)
    : _uiTimeScale(std::max(uiTimeScale, 1U)),
      _uiUsualDuration(uiUsualDuration),
      _onDrop(std::move(onDrop)),
      _uiLastDuration(uiUsualDuration) {}

void SampleGrouper::Add(MP4::RecordedSample sample, std::int64_t iTime) {
    if (_held) {
        const std::int64_t iStep = iTime - _iHeldTime;
        // The second bound lets an accepted step fit the 32-bit duration below.
        const bool bLeap = iStep > std::min<std::int64_t>(kStepMaxS * _uiTimeScale, std::numeric_limits<int>::max());
        _uiStandstill = iStep <= 1 ? _uiStandstill + 1 : 0;
        // Here the held sample is not placed, so the assignment below overwrites it.
        if (bLeap && sample.bKeyFrame && _onDrop)
            _onDrop(iStep / _uiTimeScale);
        else if (_uiStandstill > kStandstillMax)
            PlaceHeldSample(_uiUsualDuration);
        else if (bLeap || iStep < 0)
            PlaceHeldSample(_uiLastDuration);  // kept, since later pictures may refer to it
        else
            PlaceHeldSample(static_cast<std::uint32_t>(iStep));
    }
    _held = std::move(sample);
    _iHeldTime = iTime;
}

// In microseconds, 33,333 followed by 33,334 share a group, and all its samples then count as
// 33,334. A key frame closes the open group, so it can only stand first in one; `KeyFrameCount`
// relies on that.
void SampleGrouper::PlaceHeldSample(std::uint32_t uiDuration) {
    // A steady frame rate gives durations that differ by one through rounding.
    const bool bFits = !_held->bKeyFrame && std::abs(std::int64_t{_current.uiDeltaTime} - uiDuration) <= 1 &&
                       _current.Duration() / _uiTimeScale < SAMPLE_GROUP_LENGTH_S;
    if (!bFits) FinishGroup();
    _current.listSamples.push_back(std::move(*_held));
    _held.reset();
    _current.uiDeltaTime = _uiLastDuration = uiDuration;
    _uiTotalGrouped += uiDuration;
}

void SampleGrouper::FinishGroup() {
    // `First` reads the front group's first sample unchecked, so no empty group may be queued.
    if (_current.listSamples.empty()) return;
    _uiQueued += _current.Duration();
    _queue.push_back(std::exchange(_current, {}));
}

void SampleGrouper::Flush() {
    if (_held) PlaceHeldSample(_uiLastDuration);
    FinishGroup();
}

void SampleGrouper::Retime(std::uint32_t uiDuration, std::int64_t iHeldTime) {
    const auto retime = [&](MP4::SampleGroup& group) {
        group.uiDeltaTime = uiDuration;
        for (MP4::RecordedSample& sample : group.listSamples) sample.iCompositionOffset = 0;
    };
    std::ranges::for_each(_queue, retime);
    retime(_current);
    _uiQueued = MP4::GetDuration(_queue);
    _uiLastDuration = uiDuration;
    // The next step is measured from here; a time on the old clock would distort it.
    _iHeldTime = iHeldTime;
}

MP4::SampleGroups SampleGrouper::Take(std::size_t uiLeft) {
    MP4::SampleGroups taken;
    for (; _queue.size() > uiLeft; _queue.pop_front()) taken.push_back(std::move(_queue.front()));
    _uiQueued = MP4::GetDuration(_queue);
    return taken;
}

const MP4::RecordedSample* SampleGrouper::First() const {
    if (!_queue.empty()) return &_queue.front().listSamples.front();
    if (!_current.listSamples.empty()) return &_current.listSamples.front();
    return _held ? &*_held : nullptr;
}

void SampleGrouper::RemoveFirst() {
    if (!_queue.empty())
        _uiQueued -= MP4::RemoveFirstSmaple(_queue);
    else if (!_current.listSamples.empty())
        _current.listSamples.pop_front();
    else
        _held.reset();
}

void SampleGrouper::RemoveFirstGroup() {
    if (_queue.empty()) return;
    _uiQueued -= _queue.front().Duration();
    _queue.pop_front();
}

// The running total stays, since `RecordingBuffer` works with differences of it.
void SampleGrouper::Clear() {
    _queue.clear();
    _current = {};
    _held.reset();
    _uiQueued = 0;
}

double SampleGrouper::Span(std::size_t uiComing) const {
    // Samples not yet placed count with the last duration: at 33,000 microseconds, one held and
    // two coming add 0.099 s.
    return Seconds(_uiQueued + _current.Duration() + (uiComing + (_held ? 1 : 0)) * _uiLastDuration);
}

std::size_t SampleGrouper::KeyFrameCount() const {
    return std::ranges::count_if(_queue, &MP4::SampleGroup::StartsWithKeyFrame) +
           (_current.StartsWithKeyFrame() ? 1 : 0) + (_held && _held->bKeyFrame ? 1 : 0);
}
