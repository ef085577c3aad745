/*
 * Bridges a byte ring to awaitable calls: writes go straight into the ring, reads run on a worker.
 */
#include "codec/CircularStream.h"

#include "core/ByteOrder.h"
#include "core/CircularBuffer.h"
#include "platform/Async.h"

namespace NVT {

Task<std::uint32_t> CircularStream::WriteAsync(QByteArray bytes) {
    co_return static_cast<std::uint32_t>(_buffer->Write(AsBytes(bytes)));
}

Task<QByteArray> CircularStream::ReadAsync(qsizetype maxSize) {
    // The lambda shares ownership, so the ring outlives this stream during a wait. Capacity()
    // bounds the allocation.
    return RunOnWorker([buffer = _buffer, maxSize] {
        std::vector<std::uint8_t> bytes(std::min<std::size_t>(maxSize, buffer->Capacity()));
        bytes.resize(buffer->Read(bytes));
        return ToByteArray(bytes);
    });
}

}  // namespace NVT
