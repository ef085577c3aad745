#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>

#include "mp4/SampleGroup.h"

/// Gives pictures the decoding times that a file needs. RTP only tells when a picture is shown, and with B pictures
/// those times step back. The n-th picture is decoded at the n-th earliest of them, and the difference is its
/// composition offset. To know that time, as many pictures wait as the stream has been seen to reorder: mostly none.
class DecodingOrder {
public:
    using Output = std::function<void(MP4::RecordedSample picture, std::int64_t iDecodingTime)>;

    explicit DecodingOrder(Output output) : _output(std::move(output)) {}

    /// `iShownAt` is in microseconds. The times that come out rise, except across a break in the stream's time.
    void Add(MP4::RecordedSample picture, std::int64_t iShownAt);
    /// Lets the waiting pictures out; the next one may have any time.
    void Flush();

    std::size_t WaitingCount() const { return _waiting.size(); }

private:
    struct Waiting {
        MP4::RecordedSample picture;
        std::int64_t iShownAt = 0;
    };

    void ReleaseFirst();

    Output _output;
    std::deque<Waiting> _waiting;
    std::multiset<std::int64_t> _unusedTimes;
    std::deque<std::int64_t> _recentTimes;
    std::optional<std::int64_t> _lastDecodingTime;
    std::size_t _uiDepth = 0;
};
