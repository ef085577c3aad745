#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

/// A running capture of 8000 Hz mono sound, as little-endian signed 16-bit samples. Destroying it ends the capture.
/// It belongs to the thread that opened it, which needs an event loop.
class Microphone {
public:
    static constexpr int kSampleRate = 8000;

    struct Listener {
        /// Whole samples, never none.
        std::function<void(const QByteArray& abPCM)> OnData;
        /// The capture has broken off.
        std::function<void(const QString& sMessage)> OnFailed;
    };

    /// Where microphones come from: the system, or a test.
    struct Provider {
        std::function<bool()> IsAvailable;
        std::function<std::unique_ptr<Microphone>(Listener)> Open;
    };

    virtual ~Microphone() = default;

    /// Whether there is a default capture device.
    static bool IsAvailable();

    /// Starts to capture. Throws `ErrorKind::NotFound` ("No capture devices are available.") without a device, and
    /// `ErrorKind::Busy` when the device cannot be opened.
    static std::unique_ptr<Microphone> Open(Listener listener);

    /// Replaces the system's microphone; an empty provider restores it.
    static void SetProvider(Provider provider);
};
