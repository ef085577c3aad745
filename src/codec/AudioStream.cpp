/*
 * Every write reaches the receivers as one DataReading signal and counts as taken in full; reads
 * give -1.
 */
#include "codec/AudioStream.h"

AudioStream::AudioStream(QObject* parent) : QIODevice(parent) {
    QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AudioStream::readData(char*, qint64) {
    return -1;
}

qint64 AudioStream::writeData(const char* data, qint64 size) {
    emit DataReading(QByteArray(data, size));
    return size;
}
