#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

/// A byte ring of fixed capacity between threads. Writers never wait; readers wait for data.
class CircularBuffer {
public:
    explicit CircularBuffer(std::size_t capacity) : buffer(capacity) {}

    /// Stores what fits, drops the rest, and gives the number of bytes stored.
    std::size_t Write(std::span<const std::uint8_t> data);
    /// Blocks while the ring is empty and open, then takes what is there. Zero when it is closed and empty.
    std::size_t Read(std::span<std::uint8_t> data);
    /// Wakes the readers. What is stored can still be read.
    void Close();

    /// The number of bytes stored.
    std::size_t Length() const;
    std::size_t Capacity() const { return buffer.size(); }
    /// The number of bytes read since construction.
    std::uint64_t TotalReadBytes() const;

private:
    mutable std::mutex lockObj;
    std::condition_variable dataAvailable;
    std::vector<std::uint8_t> buffer;
    std::size_t readPos = 0;
    std::size_t writePos = 0;
    std::size_t count = 0;
    std::uint64_t _lTotalReadBytes = 0;
    bool isClosed = false;
};
