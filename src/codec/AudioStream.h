#pragma once

#include <QByteArray>
#include <QIODevice>

/// A device, open for writing from the start, that hands on whatever is written to it: the sink of the microphone.
class AudioStream : public QIODevice {
    Q_OBJECT

public:
    explicit AudioStream(QObject* parent = nullptr);

    bool isSequential() const override { return true; }

signals:
    /// A copy of each written buffer, on the thread that writes.
    void DataReading(const QByteArray& abData);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;
};
