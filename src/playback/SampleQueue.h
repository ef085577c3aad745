#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

/// The unit of sample times: 100 nanoseconds.
using SampleTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// Samples on their way from a producing thread to a player's thread. The producer keeps it short through the `trim`
/// step of `Enqueue`.
template <typename Sample>
class SampleQueue {
public:
    struct Entry {
        std::shared_ptr<const Sample> sample;
        std::chrono::steady_clock::time_point arrival;
    };
    using Entries = std::deque<Entry>;

    /// Appends the sample and lets `trim(Entries&)` drop some, as one step that no consumer sees half done.
    template <typename Trim>
    void Enqueue(std::shared_ptr<const Sample> sample, Trim trim) {
        {
            const std::scoped_lock lock(_mutex);
            if (_bClosed) return;
            _entries.push_back({std::move(sample), std::chrono::steady_clock::now()});
            trim(_entries);
        }
        _changed.notify_one();
    }

    void Enqueue(std::shared_ptr<const Sample> sample) {
        Enqueue(std::move(sample), [](Entries&) {});
    }

    /// Waits for the oldest sample. Nothing once the queue is closed or a stop is requested.
    std::optional<Entry> Dequeue(std::stop_token stop) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, stop, [this] { return _bClosed || !_entries.empty(); });
        if (_entries.empty() || stop.stop_requested()) return std::nullopt;
        Entry entry = std::move(_entries.front());
        _entries.pop_front();
        return entry;
    }

    /// Drops what is queued and everything that comes later, and ends every wait.
    void Close() {
        {
            const std::scoped_lock lock(_mutex);
            _bClosed = true;
            _entries.clear();
        }
        _changed.notify_all();
    }

    int Count() const {
        const std::scoped_lock lock(_mutex);
        return static_cast<int>(_entries.size());
    }

    /// The oldest sample, left in place; null when there is none.
    std::shared_ptr<const Sample> Peek() const {
        const std::scoped_lock lock(_mutex);
        return _entries.empty() ? nullptr : _entries.front().sample;
    }

    /// How far the newest sample is ahead of the given time stamp; negative when it is behind, zero when empty.
    SampleTicks AheadOf(std::uint64_t uTimeStampTick) const {
        const std::scoped_lock lock(_mutex);
        if (_entries.empty()) return {};
        return SampleTicks(static_cast<std::int64_t>(_entries.back().sample->uTimeStampTick - uTimeStampTick));
    }

    /// The time from the oldest sample to the newest.
    SampleTicks Span() const {
        const auto oldest = Peek();
        return oldest ? AheadOf(oldest->uTimeStampTick) : SampleTicks{};
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable_any _changed;
    Entries _entries;
    bool _bClosed = false;
};
