/*
 * Gathers partial reads into blocks of a requested size, and lets a Qt device serve as a source.
 */
#include "platform/ByteSource.h"

#include <QIODevice>

#include "platform/Error.h"

Task<QByteArray> ByteSource::ReadFullyAsync(qsizetype size) {
    QByteArray bytes;
    while (bytes.size() < size) {
        const QByteArray more = co_await ReadAsync(size - bytes.size());
        if (more.isEmpty()) break;
        bytes += more;
    }
    co_return bytes;
}

Task<QByteArray> DeviceByteSource::ReadAsync(qsizetype maxSize) {
    QByteArray bytes = _device.read(maxSize);
    // An empty read is the end of the stream only if the device says so; otherwise it counts as a
    // failure.
    if (bytes.isEmpty() && !_device.atEnd()) throw Error(ErrorKind::IO, _device.errorString());
    co_return bytes;
}
