#include "playback/AudioPlayback.h"

#include "core/Log.h"
#include "platform/Task.h"
#include "playback/FfmpegAudioDecoder.h"
#include "playback/HMediaStreamSource.h"
#include "playback/PlaybackControl.h"
#include "playback/PlayerThread.h"

namespace {

using Clock = std::chrono::steady_clock;

// How much sound the output may hold. The rest waits in the source, where a backlog is seen and dealt with.
constexpr auto kMaxAhead = 240ms;

// Silence put before sound that finds the output empty, so that the next sample may come a little late.
constexpr auto kCushion = 60ms;

/// Turns samples into sound, and knows when what it has been given will have been heard.
class Voice {
public:
    Voice(const AudioEncodingProperties& properties, PcmFormat wanted)
        : _output(AudioOutput::Open(wanted)),
          _format(_output ? _output->Format() : wanted),
          _decoder(properties, _format) {}

    Clock::time_point Play(const MediaStreamSample& sample, double dRate, double dGain) {
        auto samples = _decoder.Decode(sample.bytes, dRate);
        if (samples.empty()) return _soundEnds;
        if (const auto now = Clock::now(); _soundEnds < now) {
            _soundEnds = now;
            samples.insert(samples.begin(), _format.iSampleRate * kCushion / 1s * _format.iChannels, 0);
        }
        for (auto& value : samples) value = static_cast<std::int16_t>(value * dGain);
        if (_output) _output->Write(samples);
        return _soundEnds += Clock::duration(1s) * std::ssize(samples) / _format.iChannels / _format.iSampleRate;
    }

private:
    const std::unique_ptr<AudioOutput> _output;
    const PcmFormat _format;
    FfmpegAudioDecoder _decoder;
    Clock::time_point _soundEnds;
};

void Play(HMediaStreamSource& source, PlaybackControl& control, std::stop_token stop) {
    const AudioEncodingProperties properties = source.AudioProperties().value();
    std::optional<Voice> voice;  // the cameras of a muted wall neither decode their sound nor open the device
    Clock::time_point soundEnds;
    bool bStepForward = false;

    while (SleepUntil(soundEnds - kMaxAhead, stop) && control.WaitUntilPlaying(stop)) {
        const auto sample = source.ReportAudioSample(stop);
        if (!sample) return;
        const double dGain = control.bMuted ? 0 : control.dVolume.load();
        if (dGain > 0 && !bStepForward && control.IsPlaying()) {
            if (!voice)
                voice.emplace(properties, PcmFormat{properties.SampleRate, std::min(properties.ChannelCount, 2)});
            soundEnds = voice->Play(*sample, control.dRate, dGain);
        }
        bStepForward = source.AudioSampleRendered();
    }
}

}  // namespace

void PlayAudio(HMediaStreamSource& source, PlaybackControl& control, std::stop_token stop) {
    try {
        Play(source, control, stop);
    } catch (const Error& ex) {
        // The camera's sound is not what it said it is. The video goes on, and the queue must not look stalled.
        PCLUtility::AddLogEx(ex);
        source.qAudioSamples.Close();
    }
}
