#include "playback/VideoPlayback.h"

#include "core/Log.h"
#include "platform/Async.h"
#include "playback/FfmpegVideoDecoder.h"
#include "playback/HMediaStreamSource.h"
#include "playback/PlaybackControl.h"
#include "playback/PlayerThread.h"
#include "playback/PresentationClock.h"
#include "playback/VideoCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

// One refused key picture may be a lost packet. So many with no picture between them are a stream we cannot play.
constexpr int kRefusedKeyPicturesMax = 3;

// The owner answers a closed source with a new one at once, which may fail the same way.
constexpr auto kPauseBeforeClosing = 1s;

// While a backlog is worked off, only some of its pictures are worth scaling.
constexpr auto kLate = 200ms;
constexpr auto kIntervalWhileLate = 100ms;

void Play(HMediaStreamSource& source, PlaybackControl& control, VideoCanvas* canvas, std::stop_token stop) {
    const VideoEncodingProperties properties = source.VideoProperties().value();
    FfmpegVideoDecoder decoder(properties.Subtype, {.bAllowHardware = true, .size = properties.size});
    PresentationClock clock;
    Clock::time_point lastShown;
    int iRefusedKeyPictures = 0;

    while (control.WaitUntilPlaying(stop)) {
        const auto sample = source.ReportVideoSample(stop);
        if (!sample) return;
        const PicturePtr picture = decoder.Decode(sample->bytes);
        if (!picture) {
            if (sample->bKeyFrame && !decoder.LastError().isEmpty() &&
                ++iRefusedKeyPictures == kRefusedKeyPicturesMax) {
                throw Error(ErrorKind::InvalidData, "The video cannot be decoded: " + decoder.LastError());
            }
            continue;
        }
        iRefusedKeyPictures = 0;

        // Sample times follow the order of decoding, so with B pictures the arrivals are the better beat.
        const auto due =
            decoder.Reorders() ? sample->arrival : clock.Schedule(sample->Timestamp, sample->arrival, control.dRate);
        if (!SleepUntil(due, stop) || !control.WaitUntilPlaying(stop)) return;

        const auto now = Clock::now();
        const bool bSkip =
            now - due > kLate && now - lastShown < kIntervalWhileLate && source.qVideoSamples.Count() > 0;
        if (canvas && !bSkip) {
            canvas->Present(picture);
            lastShown = now;
        }
        source.VideoSampleRendered();
    }
}

}  // namespace

void PlayVideo(HMediaStreamSource& source, PlaybackControl& control, VideoCanvas* canvas, std::stop_token stop) {
    using Reason = HMediaStreamSource::ClosedReason;
    try {
        Play(source, control, canvas, stop);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        if (!SleepUntil(Clock::now() + Scaled(kPauseBeforeClosing), stop)) return;
        source.VideoClosed(KindOf(ex) == ErrorKind::Unsupported ? Reason::UnsupportedEncodingFormat
                                                                : Reason::UnknownError);
    }
}
