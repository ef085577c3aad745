#include "core/CircularBuffer.h"

#include <algorithm>

std::size_t CircularBuffer::Write(std::span<const std::uint8_t> data) {
    const std::scoped_lock lock(lockObj);
    const std::size_t n = std::min(data.size(), Capacity() - count);
    if (n == 0) {
        return 0;
    }
    const std::size_t first = std::min(n, Capacity() - writePos);
    std::copy_n(data.data(), first, buffer.data() + writePos);
    std::copy_n(data.data() + first, n - first, buffer.data());
    writePos = (writePos + n) % Capacity();
    count += n;
    dataAvailable.notify_all();
    return n;
}

std::size_t CircularBuffer::Read(std::span<std::uint8_t> data) {
    std::unique_lock lock(lockObj);
    dataAvailable.wait(lock, [this] { return count > 0 || isClosed; });
    const std::size_t n = std::min(data.size(), count);
    if (n == 0) {
        return 0;
    }
    const std::size_t first = std::min(n, Capacity() - readPos);
    std::copy_n(buffer.data() + readPos, first, data.data());
    std::copy_n(buffer.data(), n - first, data.data() + first);
    readPos = (readPos + n) % Capacity();
    count -= n;
    _lTotalReadBytes += n;
    return n;
}

void CircularBuffer::Close() {
    const std::scoped_lock lock(lockObj);
    isClosed = true;
    dataAvailable.notify_all();
}

std::size_t CircularBuffer::Length() const {
    const std::scoped_lock lock(lockObj);
    return count;
}

std::uint64_t CircularBuffer::TotalReadBytes() const {
    const std::scoped_lock lock(lockObj);
    return _lTotalReadBytes;
}
