#include "platform/Microphone.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>

#include "platform/Async.h"
#include "platform/MicrophoneConverter.h"

namespace {

QAudioFormat ChooseFormat(const QAudioDevice& device) {
    QAudioFormat format;
    format.setSampleRate(Microphone::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return device.isFormatSupported(format) ? format : device.preferredFormat();
}

class DeviceMicrophone : public Microphone {
public:
    DeviceMicrophone(const QAudioDevice& device, Listener listener)
        : _listener(std::move(listener)), _converter(ChooseFormat(device)), _source(device, ChooseFormat(device)) {
        _source.setBufferSize(_source.format().bytesForDuration(kBufferMicroseconds));
        _input = _source.start();
        if (!_input || _source.error() != QAudio::NoError) {
            throw Error(ErrorKind::Busy, "The microphone cannot be opened: " + device.description());
        }
        // Queued, so that a listener may end the capture without pulling the device from under Qt's own call.
        QObject::connect(_input, &QIODevice::readyRead, &_context, [this] { Read(); }, Qt::QueuedConnection);
        QObject::connect(
            &_source, &QAudioSource::stateChanged, &_context, [this] { CheckState(); }, Qt::QueuedConnection);
    }

private:
    static constexpr qint64 kBufferMicroseconds = 100'000;

    void Read() {
        if (!_input) return;
        const QByteArray abPCM = _converter.Convert(_input->readAll());
        if (const auto onData = _listener.OnData; onData && !abPCM.isEmpty()) Guarded([&] { onData(abPCM); });
    }

    void CheckState() {
        if (_source.state() != QAudio::StoppedState) return;
        if (const auto onFailed = std::exchange(_listener.OnFailed, nullptr)) {
            Guarded([&] { onFailed("The microphone has stopped working or has been unplugged."); });
        }
    }

    Listener _listener;
    MicrophoneConverter _converter;
    QAudioSource _source;
    QPointer<QIODevice> _input;
    QObject _context;
};

Microphone::Provider replacement;

}  // namespace

bool Microphone::IsAvailable() {
    return replacement.IsAvailable ? replacement.IsAvailable() : !QMediaDevices::defaultAudioInput().isNull();
}

std::unique_ptr<Microphone> Microphone::Open(Listener listener) {
    if (!IsAvailable()) throw Error(ErrorKind::NotFound, "No capture devices are available.");
    if (replacement.Open) return replacement.Open(std::move(listener));
    return std::make_unique<DeviceMicrophone>(QMediaDevices::defaultAudioInput(), std::move(listener));
}

void Microphone::SetProvider(Provider provider) {
    replacement = std::move(provider);
}
