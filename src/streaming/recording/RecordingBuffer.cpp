#include "streaming/recording/RecordingBuffer.h"

#include "core/Log.h"
#include "mp4/TrackBoxes.h"

using namespace std::chrono_literals;
using MP4::VIDEO_TIME_SCALE;

namespace {

/// The least spacing of pictures on the wall clock, in microseconds: they arrive in bursts.
constexpr std::uint32_t kPictureSpacing = 33'000;
constexpr std::uint32_t kAACFrameLength = 1024;
/// How long the camera's clock is watched before it is trusted.
constexpr auto kClockTrial = 5s;
/// A fragment that does not begin with a key frame is cut at this length.
constexpr double kFragmentDurationMaxS = 10;
/// A stream that has had no key frame for this long is taken to refresh its picture in another way.
constexpr auto kKeyFrameIntervalMax = 30s;

std::int64_t Microseconds(RecordingBuffer::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

}  // namespace

RecordingBuffer::RecordingBuffer(std::shared_ptr<DebugLogger> debugLogger)
    : _debugLogger(std::move(debugLogger)),
      _order(std::bind_front(&RecordingBuffer::Group, this)),
      _video(
          VIDEO_TIME_SCALE, kPictureSpacing,
          [this](std::int64_t iSeconds) {
              _debugLogger->AddLog(
                  "Delta time for recording sample group is too big probably due to restarted RTSP. Delta time (s): " +
                  QString::number(iSeconds));
          }),
      _audio(0, kAACFrameLength) {}

void RecordingBuffer::SetAudioClockRate(int iClockRateHz) {
    if (iClockRateHz == _iClockRateAudioHZ) return;
    _iClockRateAudioHZ = iClockRateHz;
    _audio = SampleGrouper(std::max(iClockRateHz, 0), kAACFrameLength);
    TakePCM();
}

void RecordingBuffer::AddVideo(MP4::RecordedSample picture, std::uint64_t ulStreamTime, TimePoint now) {
    if (!_dtRecordtingStart) {
        // An outage or a rebuild, in which no picture came here, says nothing about how rare key frames are.
        if (_lastKeyFrame) *_lastKeyFrame += now - _now;
        _dtRecordtingStart = now;
        _uiGroupedAtStart = _video.TotalGrouped();
    }
    _now = now;
    if (picture.bKeyFrame || !_lastKeyFrame) _lastKeyFrame = now;

    if (_bTimeStampBackup == true) {
        Group(std::move(picture), std::max(Microseconds(now), _iTimeStampLastMicrosecondVideo + kPictureSpacing));
        return;
    }
    _order.Add(std::move(picture),
               static_cast<std::int64_t>(MP4::Rescale(ulStreamTime, H26x_TIME_SCALE, VIDEO_TIME_SCALE)));
    if (!_bTimeStampBackup && now - *_dtRecordtingStart > kClockTrial) DecideTimeBase(now);
}

void RecordingBuffer::Group(MP4::RecordedSample picture, std::int64_t iTime) {
    _iTimeStampLastMicrosecondVideo = iTime;
    if (_bAwaitingKeyFrame && !picture.bKeyFrame && IsKeyFrameExpected()) {
        // Pictures that are left out gain no length, which would make the camera's clock seem slow.
        ++_uiWaitedOut;
        _dtRecordtingStart = _now;
        _uiGroupedAtStart = _video.TotalGrouped();
        return;
    }
    if (std::exchange(_bAwaitingKeyFrame, false) && picture.bKeyFrame) _bAfterFirstKeyFrame = true;
    if (_bAfterFirstKeyFrame && !picture.bKeyFrame) {
        // The pictures before the key frame are not here for these to refer to. The one before each lasts longer.
        if (picture.leading == MP4::LeadingPicture::RefersBack) return;
        _bAfterFirstKeyFrame = picture.leading != MP4::LeadingPicture::No;
    }
    _video.Add(std::move(picture), iTime);
}

void RecordingBuffer::DecideTimeBase(TimePoint now) {
    const double dElapsed = std::chrono::duration<double>(now - *_dtRecordtingStart).count();
    // Pictures that have been trimmed away count too, or a camera that opens with a burst would seem slow.
    const std::uint64_t uiStreamSeconds = (_video.TotalGrouped() - _uiGroupedAtStart) / VIDEO_TIME_SCALE;
    std::size_t uiCount = 0;
    for (const MP4::SampleGroup& group : _video.Queue()) uiCount += group.listSamples.size();

    _bTimeStampBackup = dElapsed > 2.0 * static_cast<double>(uiStreamSeconds) && uiCount > 0;
    if (*_bTimeStampBackup) {
        _order.Flush();
        _iTimeStampLastMicrosecondVideo = Microseconds(now);
        if (const double dAverage = dElapsed / static_cast<double>(uiCount); dAverage < 4) {
            _video.Retime(static_cast<std::uint32_t>(dAverage * VIDEO_TIME_SCALE), _iTimeStampLastMicrosecondVideo);
            _debugLogger->AddLog(QString("tsElapsed.TotalSeconds: %1  uiDurationTotal / 1000000: %2True")
                                     .arg(dElapsed)
                                     .arg(uiStreamSeconds));
        } else {
            _video.Flush();
        }
    }
    _debugLogger->AddLog(QString("_bTimeStampBackup: ") + (*_bTimeStampBackup ? "True" : "False"));
}

void RecordingBuffer::AddAAC(const Sample& sample) {
    if (_bAwaitingKeyFrame || _iClockRateAudioHZ <= 0) return;
    _audio.Add({.data = sample}, static_cast<std::int64_t>(sample->ulStreamTime));
}

void RecordingBuffer::AddPCM(const Sample& sample) {
    if (_bAwaitingKeyFrame || _iClockRateAudioHZ <= 0) return;
    _queuePCMAudioData.push_back(sample);
    _uiPCMBytes += sample->getDataSizeTotal();
}

bool RecordingBuffer::IsKeyFrameExpected() const {
    return !_lastKeyFrame || _now - *_lastKeyFrame < kKeyFrameIntervalMax;
}

bool RecordingBuffer::StartsWithKeyFrame() const {
    const MP4::RecordedSample* first = _video.First();
    return first && first->bKeyFrame;
}

bool RecordingBuffer::StartsWithOnlyKeyFrame() const {
    return StartsWithKeyFrame() && _video.KeyFrameCount() == 1;
}

void RecordingBuffer::TrimVideo() {
    if (_video.QueuedSpan() <= BUFFER_DURATION_S) return;
    // The newest key frame stays however old it is: without it the pictures up to the next one could not be recorded.
    if (StartsWithOnlyKeyFrame() && _video.QueuedSpan() < kKeyFrameIntervalMax.count()) return;

    if (StartsWithKeyFrame()) _video.RemoveFirstGroup();
    if (_video.KeyFrameCount() == 0) {
        while (_video.QueuedSpan() > BUFFER_DURATION_S) _video.RemoveFirst();
        CutAudioTo(VideoSpan());
        return;
    }

    // Trimming is too frequent to be logged every time.
    if (Microseconds(_now) / 1000 % 100 == 0)
        _debugLogger->AddLog("Before sample trimming. " + DescribeSpans() +
                             QString("Video sample size: %1Audio sample size: %2")
                                 .arg(_video.Queue().size())
                                 .arg(_audio.Queue().size()));
    if (!StartsWithOnlyKeyFrame()) _video.RemoveFirst();
    while (!StartsWithKeyFrame()) _video.RemoveFirst();
    CutAudioTo(VideoSpan());
    if (_iTimeStampLastMicrosecondVideo % 600 == 0) _debugLogger->AddLog("After sample trimming. " + DescribeSpans());
}

QString RecordingBuffer::DescribeSpans() const {
    return QString("Video sample length(s): %1 Audio sample length(s): %2")
        .arg(MP4::GetTotalSampleGroupListTime(VIDEO_TIME_SCALE, _video.Queue()))
        .arg(MP4::GetTotalSampleGroupListTime(_iClockRateAudioHZ, _audio.Queue()));
}

void RecordingBuffer::TrimAudio() {
    // The extra second is for pictures that are still on their way.
    CutAudioTo(std::max(BUFFER_DURATION_S, VideoSpan() + 1));
}

double RecordingBuffer::PCMSpan() const {
    return _uiPCMBytes == 0 ? 0 : static_cast<double>(_uiPCMBytes) / sizeof(std::int16_t) / _iClockRateAudioHZ;
}

// Sound and pictures both end at the present, so at equal lengths they also begin together.
void RecordingBuffer::CutAudioTo(double dSeconds) {
    while (_audio.Span() > dSeconds) _audio.RemoveFirst();
    for (; PCMSpan() > dSeconds; _queuePCMAudioData.pop_front())
        _uiPCMBytes -= _queuePCMAudioData.front()->getDataSizeTotal();
}

void RecordingBuffer::BeginAtKeyFrame() {
    _uiWaitedOut = 0;
    if (IsKeyFrameExpected()) {
        while (_video.First() && !StartsWithKeyFrame()) _video.RemoveFirst();
    }
    _bAwaitingKeyFrame = !_video.First();
    CutAudioTo(_bAwaitingKeyFrame ? 0 : VideoSpan());
}

void RecordingBuffer::Interrupt() {
    _order.Flush();
    _video.Flush();
    _audio.Flush();
    _dtRecordtingStart.reset();
    _lastKeyFrame.reset();
    _bAwaitingKeyFrame = true;
}

void RecordingBuffer::Clear() {
    _order.Flush();
    _video.Clear();
    _audio.Clear();
    TakePCM();
    _dtRecordtingStart.reset();
    _bAwaitingKeyFrame = _bAfterFirstKeyFrame = false;
}

std::optional<MP4::Fragment> RecordingBuffer::TakeFragment() {
    const double dSpan = _video.QueuedSpan();
    if (dSpan <= MP4_FRGMENT_DURATION_S || _video.Queue().size() <= 1) return std::nullopt;
    if (StartsWithKeyFrame()) return MP4::Fragment{_video.Take(1), _audio.Take()};
    if (dSpan > kFragmentDurationMaxS) return MP4::Fragment{_video.Take(), _audio.Take()};
    return std::nullopt;
}

MP4::Fragment RecordingBuffer::TakeLastFragment() {
    _order.Flush();
    _video.Flush();
    _audio.Flush();
    return {_video.Take(), _audio.Take()};
}

std::deque<Sample> RecordingBuffer::TakePCM() {
    _uiPCMBytes = 0;
    return std::exchange(_queuePCMAudioData, {});
}
