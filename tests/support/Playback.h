#pragma once

// For tests that link kestrove::playback: samples to feed it, and eyes and ears for what comes out.

#include <QColor>

#include "codec/NALUnit.h"
#include "playback/AudioOutput.h"
#include "playback/VideoCanvas.h"
#include "support/Media.h"

inline constexpr std::uint64_t kTicksPerMS = 10'000;

/// A picture of `EncodePictures` as the RTP receiver would hand it on.
inline VideoSample MakeVideoSample(VideoEncoding encoding, const QByteArray& picture, std::uint64_t ulMS) {
    auto sample = std::make_shared<SliceDataVideo>();
    sample->uTimeStampTick = ulMS * kTicksPerMS;
    for (const auto unit : SplitNALUnits(BytesOf(picture))) {
        sample->queueData.push_back(MakeNALPiece(unit));
        sample->bIDR |= IsKeyPicture(encoding, NALType(encoding, unit.front()));
    }
    return sample;
}

inline Sample MakeAudioSample(const QByteArray& bytes, std::uint64_t ulMS) {
    auto sample = std::make_shared<SliceData>();
    sample->uTimeStampTick = ulMS * kTicksPerMS;
    sample->queueData.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return sample;
}

/// "red", "green", "blue", "black" or "white", whatever coding has done to it; else the colour's code.
inline QString ColorName(QColor color) {
    const QRgb rounded = qRgb(color.red() > 100 ? 255 : 0, color.green() > 100 ? 255 : 0, color.blue() > 100 ? 255 : 0);
    static const std::map<QRgb, QString> names{
        {0xFFFF0000, "red"}, {0xFF00FF00, "green"}, {0xFF0000FF, "blue"}, {0xFF000000, "black"}, {0xFFFFFFFF, "white"}};
    return names.contains(rounded) ? names.at(rounded) : color.name();
}

/// The colour in the middle of a picture; empty without one.
inline QString ColorOf(const PicturePtr& picture) {
    return picture ? ColorName(picture->ToImage({17, 17}).pixelColor(8, 8)) : QString();
}

/// Stands in for the sound device while it lives, and keeps what is played as mono 16-bit PCM.
class Loudspeaker {
public:
    static constexpr int kSampleRate = 48'000;

    Loudspeaker() {
        AudioOutput::SetFactory([tape = _tape](PcmFormat) { return std::make_unique<Output>(tape); });
    }
    ~Loudspeaker() { AudioOutput::SetFactory({}); }

    QByteArray Heard() const {
        const std::scoped_lock lock(_tape->mutex);
        return _tape->abPCM;
    }
    double Seconds() const { return Heard().size() / 2.0 / kSampleRate; }
    double Hertz() const { return MeasureTone(Heard(), kSampleRate); }

private:
    struct Tape {
        std::mutex mutex;
        QByteArray abPCM;
    };

    struct Output : AudioOutput {
        explicit Output(std::shared_ptr<Tape> shared) : tape(std::move(shared)) {}
        PcmFormat Format() const override { return {kSampleRate, 1}; }
        void Write(std::span<const std::int16_t> samples) override {
            const std::scoped_lock lock(tape->mutex);
            tape->abPCM.append(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size_bytes()));
        }
        std::shared_ptr<Tape> tape;
    };

    std::shared_ptr<Tape> _tape = std::make_shared<Tape>();
};
