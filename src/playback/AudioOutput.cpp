#include "playback/AudioOutput.h"

#include <future>

#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

namespace {

/// Sound on its way to the device, which pulls it. It never runs dry: what is missing is silence.
class SoundBuffer : public QIODevice {
public:
    explicit SoundBuffer(const QAudioFormat& format) : _format(format) { open(ReadOnly | Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _format.bytesForDuration(kLimitMicroseconds); }

    void Append(std::span<const std::int16_t> samples) {
        const std::scoped_lock lock(_mutex);
        // The device's clock is not ours, and the device may hang: neither may turn into lag.
        if (_bytes.size() > _format.bytesForDuration(kLimitMicroseconds)) _bytes.clear();
        _bytes.append(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size_bytes()));
    }

protected:
    qint64 readData(char* data, qint64 iMaxSize) override {
        const qint64 iSize = iMaxSize - iMaxSize % _format.bytesPerFrame();
        const std::scoped_lock lock(_mutex);
        const qint64 iHeld = std::min<qint64>(iSize, _bytes.size());
        std::fill(std::copy_n(_bytes.constData(), iHeld, data), data + iSize, 0);
        _bytes.remove(0, iHeld);
        return iSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kLimitMicroseconds = 500'000;

    const QAudioFormat _format;
    std::mutex _mutex;
    QByteArray _bytes;
};

/// The thread that feeds the devices, so that a busy window does not make sound stutter. Qt's sound objects need an
/// event loop, and some of them stay with the thread that first asked for a device.
class SoundThread : public QThread {
public:
    /// Runs the call there, waits for it, and throws what it throws.
    static void Call(std::function<void()> call) {
        std::packaged_task<void()> task(std::move(call));
        auto done = task.get_future();
        {
            const std::scoped_lock lock(Instance()._mutex);
            Instance()._calls.push_back(std::move(task));
        }
        QMetaObject::invokeMethod(&Instance()._context, [] { Instance().RunNext(); }, Qt::QueuedConnection);
        done.get();
    }

private:
    SoundThread() {
        setObjectName("sound");
        _context.moveToThread(this);
        start();
    }

    // Never destroyed: a player may still be closing its output while the process ends.
    static SoundThread& Instance() {
        static SoundThread& instance = *new SoundThread;
        return instance;
    }

    void RunNext() {
        std::unique_lock lock(_mutex);
        auto task = std::move(_calls.front());
        _calls.pop_front();
        lock.unlock();
        task();
    }

    QObject _context;
    std::mutex _mutex;
    std::deque<std::packaged_task<void()>> _calls;
};

class DeviceOutput : public AudioOutput {
public:
    /// On the sound thread.
    DeviceOutput(const QAudioDevice& device, const QAudioFormat& format)
        : _format{format.sampleRate(), format.channelCount()},
          _buffer(std::make_unique<SoundBuffer>(format)),
          _sink(std::make_unique<QAudioSink>(device, format)) {
        _sink->setBufferSize(format.bytesForDuration(kDeviceBufferMicroseconds));
        _sink->start(_buffer.get());
    }

    ~DeviceOutput() override {
        SoundThread::Call([this] {
            _sink.reset();
            _buffer.reset();
        });
    }

    PcmFormat Format() const override { return _format; }
    void Write(std::span<const std::int16_t> samples) override { _buffer->Append(samples); }

private:
    static constexpr qint64 kDeviceBufferMicroseconds = 80'000;

    const PcmFormat _format;
    std::unique_ptr<SoundBuffer> _buffer;
    std::unique_ptr<QAudioSink> _sink;
};

std::unique_ptr<AudioOutput> OpenDevice(PcmFormat wanted) {
    std::unique_ptr<AudioOutput> output;
    SoundThread::Call([&] {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(wanted.iSampleRate);
        format.setChannelCount(wanted.iChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
            format.setSampleFormat(QAudioFormat::Int16);
        }
        if (format.isValid()) output = std::make_unique<DeviceOutput>(device, format);
    });
    return output;
}

std::mutex factoryMutex;
AudioOutput::Factory replacement;

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(PcmFormat wanted) {
    std::unique_lock lock(factoryMutex);
    const Factory factory = replacement ? replacement : OpenDevice;
    lock.unlock();
    return factory(wanted);
}

void AudioOutput::SetFactory(Factory factory) {
    const std::scoped_lock lock(factoryMutex);
    replacement = std::move(factory);
}
