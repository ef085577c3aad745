#pragma once

#include <QByteArray>

#include "platform/Task.h"

class QIODevice;

/// Bytes that arrive over time, for one reader. It must outlive a read that is under way.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    /// Waits for bytes and gives at most `maxSize` of them; none only at the end of the stream.
    virtual Task<QByteArray> ReadAsync(qsizetype maxSize) = 0;

    /// Exactly `size` bytes, or fewer when the stream ends first.
    Task<QByteArray> ReadFullyAsync(qsizetype size);
};

/// An open file or buffer as a source.
class DeviceByteSource final : public ByteSource {
public:
    explicit DeviceByteSource(QIODevice& device) : _device(device) {}
    Task<QByteArray> ReadAsync(qsizetype maxSize) override;

private:
    QIODevice& _device;
};
