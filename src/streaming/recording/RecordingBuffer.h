#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "mp4/StreamFormat.h"
#include "streaming/recording/DecodingOrder.h"
#include "streaming/recording/SampleGrouper.h"

class DebugLogger;

/// The samples of a stream that have not been written: the pre-buffer, or the next fragment of a recording. It times
/// them, keeps sound and pictures beginning together, and says where to cut. It does no I/O and takes no lock.
class RecordingBuffer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr double BUFFER_DURATION_S = 5;
    static constexpr double MP4_FRGMENT_DURATION_S = 5;

    explicit RecordingBuffer(std::shared_ptr<DebugLogger> debugLogger);

    /// Drops the sound that is held, unless the clock rate stays the same.
    void SetAudioClockRate(int iClockRateHz);
    void AddVideo(MP4::RecordedSample picture, std::uint64_t ulStreamTime, TimePoint now);
    void AddAAC(const Sample& sample);
    void AddPCM(const Sample& sample);

    /// While idle, after each picture: drops what is older than the pre-buffer.
    void TrimVideo();
    /// While idle, after each piece of sound: bounds the sound also when no pictures come.
    void TrimAudio();
    /// Drops what comes before the first key frame, now or when it arrives.
    void BeginAtKeyFrame();
    /// What follows is timed anew and begins at a key frame; what is held stays.
    void Interrupt();
    void Clear();

    /// While recording, after each picture: the next fragment, once there is enough for one.
    std::optional<MP4::Fragment> TakeFragment();
    /// Everything that is left.
    MP4::Fragment TakeLastFragment();
    std::deque<Sample> TakePCM();

    /// The pictures that were left out since `BeginAtKeyFrame` because no key frame had come.
    std::size_t WaitedOutCount() const { return _uiWaitedOut; }

    /// The closed groups.
    const MP4::SampleGroups& VideoGroups() const { return _video.Queue(); }
    const MP4::SampleGroups& AudioGroups() const { return _audio.Queue(); }

private:
    void Group(MP4::RecordedSample picture, std::int64_t iTime);
    void DecideTimeBase(TimePoint now);
    bool IsKeyFrameExpected() const;
    bool StartsWithKeyFrame() const;
    bool StartsWithOnlyKeyFrame() const;
    double VideoSpan() const { return _video.Span(_order.WaitingCount()); }
    double PCMSpan() const;
    void CutAudioTo(double dSeconds);
    QString DescribeSpans() const;

    const std::shared_ptr<DebugLogger> _debugLogger;
    DecodingOrder _order;
    SampleGrouper _video;
    SampleGrouper _audio;
    int _iClockRateAudioHZ = 0;
    std::deque<Sample> _queuePCMAudioData;
    std::size_t _uiPCMBytes = 0;

    TimePoint _now;                          ///< when the newest picture came
    std::optional<TimePoint> _lastKeyFrame;  ///< or the first picture, before there was one
    bool _bAwaitingKeyFrame = false;
    bool _bAfterFirstKeyFrame = false;  ///< the key frame that ended the wait came, and its leading pictures go on
    std::size_t _uiWaitedOut = 0;

    std::optional<bool> _bTimeStampBackup;  ///< whether the wall clock times the pictures; decided once
    std::optional<TimePoint> _dtRecordtingStart;
    std::uint64_t _uiGroupedAtStart = 0;
    std::int64_t _iTimeStampLastMicrosecondVideo = 0;
};
