#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

/// Interleaved signed 16-bit PCM.
struct PcmFormat {
    int iSampleRate = 0;
    int iChannels = 0;

    bool operator==(const PcmFormat&) const = default;
};

/// A loudspeaker. The player keeps the time, so an output only has to play what it is given.
class AudioOutput {
public:
    using Factory = std::function<std::unique_ptr<AudioOutput>(PcmFormat wanted)>;

    virtual ~AudioOutput() = default;

    /// What `Write` takes: the wanted format unless the device refuses that.
    virtual PcmFormat Format() const = 0;

    /// Queues sound and returns at once.
    virtual void Write(std::span<const std::int16_t> samples) = 0;

    /// The default sound device; null when there is none. Called on a player's thread.
    static std::unique_ptr<AudioOutput> Open(PcmFormat wanted);

    /// Replaces the sound device for later calls of `Open`; an empty factory restores it.
    static void SetFactory(Factory factory);
};
