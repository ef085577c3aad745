#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>

#include "platform/ByteSource.h"

class CircularBuffer;

namespace NVT {

/// A byte ring as a stream: what one side writes, the other awaits.
class CircularStream final : public ByteSource {
public:
    explicit CircularStream(std::shared_ptr<CircularBuffer> buffer) : _buffer(std::move(buffer)) {}

    /// Never waits, and gives the number of bytes that fitted.
    Task<std::uint32_t> WriteAsync(QByteArray bytes);
    /// Waits, on a worker thread, while the ring is empty and open.
    Task<QByteArray> ReadAsync(qsizetype maxSize) override;

    /// A ring has no positions: this is only remembered, and neither reads nor writes move it.
    void Seek(std::uint64_t ulPosition) { _ulPosition = ulPosition; }
    std::uint64_t Position() const { return _ulPosition; }

private:
    const std::shared_ptr<CircularBuffer> _buffer;
    std::uint64_t _ulPosition = 0;
};

}  // namespace NVT
