#include "playback/HMediaStreamSource.h"

#include "codec/NALUnit.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"

using std::chrono::duration_cast;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kMaxVideoStep = 300ms;
constexpr milliseconds kVideoBacklog = 1500ms;
constexpr int kAudioBacklogCount = 10;
constexpr std::chrono::seconds kAudioBacklog = 2s;
constexpr int kMaxPendingAudioSamples = 6;
constexpr int kRapidIntervalMS = 15;

constexpr auto kHEVCWarning =
    "Kestrove decodes video with the FFmpeg libraries of this computer, and those in use cannot decode H.265. Once "
    "FFmpeg libraries that include an H.265 (HEVC) decoder are installed, this stream is shown. Until then, a camera "
    "that can send H.264 may be set to do so.";

std::atomic<int> iSourcesMade = 0;

/// Some decoders stumble over the SEI units of H.265 cameras, and none needs them.
SliceDataVideo WithoutSEI(SliceDataVideo sample) {
    std::erase_if(sample.queueData, [](const DataPacket& piece) {
        if (piece.iDataLength() <= H264::START_CODE.size()) return false;
        const auto byteType = NALType(VideoEncoding::H265, piece.bytes()[H264::START_CODE.size()]);
        return byteType == H265::NAL_PREFIX_SEI || byteType == H265::NAL_SUFFIX_SEI;
    });
    return sample;
}

}  // namespace

void HMediaStreamSource::Track::Start() {
    renderingDelay = duration_cast<milliseconds>(Clock::now() - initialized);
    iReportedSampleCount = 0;
    iRenderedSampleCount = 0;
}

SampleTicks HMediaStreamSource::Track::Report(std::uint64_t uTimeStampTick) {
    ulTimeStampPre = uTimeStampTick;
    if (!lStartTick) lStartTick = uTimeStampTick;
    ++iSampleCount;
    ++iReportedSampleCount;
    lastSampleReport = std::chrono::system_clock::now();
    return SampleTicks(static_cast<std::int64_t>(uTimeStampTick - *lStartTick));
}

QString HMediaStreamSource::Track::LastSampleReportText() const {
    const auto sinceEpoch = duration_cast<milliseconds>(lastSampleReport.time_since_epoch());
    return Utility::ToRegionalText(QDateTime::fromMSecsSinceEpoch(sinceEpoch.count()));
}

HMediaStreamSource::HMediaStreamSource(Owner owner, const QUrl& uri)
    : iHMediaStreamSourceID(++iSourcesMade), _sUri(uri.toString(QUrl::RemoveUserInfo)), _owner(std::move(owner)) {}

void HMediaStreamSource::AddLog(const QString& sText) const {
    if (_owner.AddLog) _owner.AddLog(sText);
}

void HMediaStreamSource::InitializeVideo(const VideoEncodingProperties& properties) {
    const std::scoped_lock lock(_mutex);
    _vep = properties;
    qVideoSamples.SetEncoding(properties.Subtype);
    _video.initialized = Clock::now();
    AddLog("HMediaStreamSource has been initialized for video");
}

void HMediaStreamSource::InitializeAudio(const AudioEncodingProperties& properties) {
    const std::scoped_lock lock(_mutex);
    _aep = properties;
    _audio.initialized = Clock::now();
}

std::optional<VideoEncodingProperties> HMediaStreamSource::VideoProperties() const {
    const std::scoped_lock lock(_mutex);
    return _vep;
}

std::optional<AudioEncodingProperties> HMediaStreamSource::AudioProperties() const {
    const std::scoped_lock lock(_mutex);
    return _aep;
}

void HMediaStreamSource::SetOnAbnormalMediaStreamClose(std::function<void()> handler) {
    const std::scoped_lock lock(_mutex);
    _onAbnormalMediaStreamClose = std::move(handler);
}

void HMediaStreamSource::Dispose() {
    const std::scoped_lock lock(_mutex);
    _bDisposed = true;
    _owner = {};
    _onAbnormalMediaStreamClose = nullptr;
    qVideoSamples.Close();
    qAudioSamples.Close();
}

void HMediaStreamSource::CountRendered(Track& track, const QString& sKind) {
    ++track.iRenderedSampleCount;
    if (!std::exchange(track.bRenderingStarted, true)) {
        AddLog(QString("%1 rendering started. Reported sample count: %2").arg(sKind).arg(track.iReportedSampleCount));
    }
}

void HMediaStreamSource::VideoStarting() {
    const std::scoped_lock lock(_mutex);
    _sDebug += NL + _sUri + " Streaming started";
    _video.Start();
    _iSkippedAudioPacketsCount = 0;
    AddLog("MediaStreamSource is ready to start requesting MediaStreamSample objects. " + _sUri);
}

void HMediaStreamSource::VideoPaused() {
    const std::scoped_lock lock(_mutex);
    _sDebug += NL + "Video stream paused";
    AddLog("Video stream paused");
}

std::optional<MediaStreamSample> HMediaStreamSource::ReportVideoSample(std::stop_token stop) {
    while (const auto entry = qVideoSamples.Dequeue(stop)) {
        const std::scoped_lock lock(_mutex);
        const SliceDataVideo& sample = *entry->sample;
        auto bytes = _vep && _vep->Subtype == VideoEncoding::H265 ? WithoutSEI(sample).getData() : sample.getData();
        if (bytes.empty()) continue;

        const auto now = Clock::now();
        _tsActual = duration_cast<milliseconds>(now - _video.initialized);
        _qlsVideoIntervalMS.Enqueue(static_cast<int>((now - _lastVideoSampleReport) / 1ms % 1000));
        _lastVideoSampleReport = now;

        // Unsigned on purpose: a time stamp that goes back is a long step forward, like any other jump.
        const std::uint64_t ulStepMS = (sample.uTimeStampTick - _video.ulTimeStampPre) / SampleTicks(1ms).count();
        milliseconds step(std::min<std::uint64_t>(ulStepMS, kMaxVideoStep.count()));
        const auto backlog = duration_cast<milliseconds>(qVideoSamples.AheadOf(sample.uTimeStampTick));
        if (qVideoSamples.Count() > 1 && (backlog > kVideoBacklog || backlog < 0ms)) step /= 2;
        _tsPreVideo += step;

        _video.currentTime = std::max(SampleTicks(), _video.Report(sample.uTimeStampTick) - _video.renderingDelay);
        if (sample.bIDR && !std::exchange(_bIDRSampleReported, true)) {
            _iNonIDRCountBeforeFirstIDR = static_cast<int>(_video.iSampleCount - 1);
        }
        return MediaStreamSample{std::move(bytes), _tsPreVideo, entry->arrival, sample.bIDR};
    }
    return std::nullopt;
}

void HMediaStreamSource::VideoSampleRendered() {
    const std::scoped_lock lock(_mutex);
    _bHEVCFailure = false;
    CountRendered(_video, "Video");
}

QString HMediaStreamSource::HEVCAdvice() {
    return XRUtils::GetString("video_codec_keeps_shutting_down_this_h_265_video_stream_") + "  " +
           XRUtils::GetString("ffmpeg_with_an_h_265_decoder_may_help_") + "  " +
           XRUtils::GetString("please_feel_free_to_send_us_the_debugging_log_for_diagnosis_");
}

QString HMediaStreamSource::DecodingFailure(VideoEncoding encoding) {
    const QString sCodec = encoding == VideoEncoding::H264   ? QStringLiteral("H.264")
                           : encoding == VideoEncoding::H265 ? QStringLiteral("H.265")
                                                             : ToString(encoding);
    return XRUtils::GetString("the_video_stream_could_not_be_decoded_").arg(sCodec) + "  " +
           XRUtils::GetString("please_feel_free_to_send_us_the_debugging_log_for_diagnosis_");
}

void HMediaStreamSource::VideoClosed(ClosedReason reason) {
    const std::scoped_lock lock(_mutex);
    if (_bDisposed) return;
    if (!_vep) {
        AddLog("vep?.Subtype or args?.Request is null.");
        return;
    }

    const QString sShuttingDown =
        QString("The MediaStreamSource is shutting down. Reason: %1 bDisposed:False" + NL)
            .arg(reason == ClosedReason::UnsupportedEncodingFormat ? "UnsupportedEncodingFormat" : "UnknownError");
    // A stream that does not decode is the same failure for every encoding; an FFmpeg without an H.265 decoder is
    // another matter, which the user can mend.
    _bHEVCFailure = _vep->Subtype == VideoEncoding::H265 && reason == ClosedReason::UnsupportedEncodingFormat;
    if (!_bHEVCFailure) {
        AddLog(sShuttingDown + _sUri);
    } else if (Utility::GetOrSetDefaultSettingValue(Settings::HAS_SHOWN_HEVC_WARNING_KEY)) {
        AddLog(sShuttingDown + "FFmpeg libraries with an H.265 decoder may help." + NL + _sUri);
    } else {
        Utility::SetSettingValue(Settings::HAS_SHOWN_HEVC_WARNING_KEY, true);
        Utility::ShowMessageAsync(kHEVCWarning);
    }

    if (_onAbnormalMediaStreamClose) _onAbnormalMediaStreamClose();
    AddLog(_sUri +
           "  OnAbnormalMediaStreamClose is called. iHMediaStreamSourceID: " + QString::number(iHMediaStreamSourceID));
    Dispose();
}

void HMediaStreamSource::AudioStarting() {
    const std::scoped_lock lock(_mutex);
    _audio.Start();
    _audio.bRenderingStarted = false;
    AddLog("MediaStreamSourceAudio has started");
}

std::optional<MediaStreamSample> HMediaStreamSource::ReportAudioSample(std::stop_token stop) {
    bool bSkipped = false;
    while (const auto entry = qAudioSamples.Dequeue(stop)) {
        const SliceData& sample = *entry->sample;
        if (sample.getDataSizeTotal() == 0) {
            Utility::LogMessageJsonAsync("sd.getDataSizeTotal() <= 0");
            continue;
        }

        const std::scoped_lock lock(_mutex);
        const auto backlog = duration_cast<std::chrono::seconds>(qAudioSamples.AheadOf(sample.uTimeStampTick));
        if (!bSkipped && qAudioSamples.Count() > kAudioBacklogCount && (backlog > kAudioBacklog || backlog < 0s)) {
            if (sample.uTimeStampTick >= _audio.ulTimeStampPre) {
                bSkipped = true;
                ++_iSkippedAudioPacketsCount;
                continue;
            }
            Utility::LogMessageJsonAsync("Wrong time stamp sequence");
        }

        _tsActual = duration_cast<milliseconds>(Clock::now() - _audio.initialized);
        _audio.currentTime = _audio.Report(sample.uTimeStampTick);
        return MediaStreamSample{sample.getData(), std::chrono::round<milliseconds>(_audio.currentTime),
                                 entry->arrival};
    }
    return std::nullopt;
}

bool HMediaStreamSource::AudioSampleRendered() {
    const std::scoped_lock lock(_mutex);
    CountRendered(_audio, "Audio");
    return _audio.iReportedSampleCount - _audio.iRenderedSampleCount > kMaxPendingAudioSamples ||
           qAudioSamples.Count() > kMaxPendingAudioSamples;
}

int HMediaStreamSource::iCurrentVideoPresentationTimeMS() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(_video.currentTime / 1ms);
}

int HMediaStreamSource::iCurrentAudioPresentationTimeMS() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(_audio.currentTime / 1ms);
}

int HMediaStreamSource::UnrenderedSampleCount() const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(_video.iReportedSampleCount - _video.iRenderedSampleCount);
}

bool HMediaStreamSource::bHEVCFailure() const {
    const std::scoped_lock lock(_mutex);
    return _bHEVCFailure;
}

QString HMediaStreamSource::GetDebugInfo() const {
    const std::scoped_lock lock(_mutex);
    QString sInfo;
    const auto line = [&](const char* sLabel, const auto& value) { QTextStream(&sInfo) << NL << sLabel << value; };

    if (_vep) {
        line("Rendering delay (ms):", _video.renderingDelay.count());
        line("Time adjustment (s):", 0);
        line("Non-IDR sample count before the first IDr:", _iNonIDRCountBeforeFirstIDR);
        line("Actual Elapsed Time (ms):", _tsActual.count());
        line("Presentation Time (ms):", iCurrentVideoPresentationTimeMS());
        line("Reported samples:", _video.iReportedSampleCount);
        line("Rendered samples:", _video.iRenderedSampleCount);
        if (const auto intervals = _qlsVideoIntervalMS.ToArray(); !intervals.empty()) {
            const auto iRapid = std::ranges::count_if(intervals, [](int iMS) { return iMS < kRapidIntervalMS; });
            line("Rapid video frame rendering ratio: ", QString::number(iRapid * 100 / std::ssize(intervals)) + '%');
        }
        line("Last Video Sample Report Time:", _video.LastSampleReportText());
        line("Video Sample Queue Length:", qVideoSamples.Count());
        line("Video debug message:", _sDebug);
        line("Dropped non IDR frame count:", qVideoSamples.DroppedNonIDRCount());
    }
    if (_aep) {
        line("Rendering delay (ms):", _audio.renderingDelay.count());
        line("Audio Presentation Time (ms):", iCurrentAudioPresentationTimeMS());
        line("Last Audio Sample Report Time:", _audio.LastSampleReportText());
        line("Audio Sample Queue Length:", qAudioSamples.Count());
        line("Skipped audio packets: ", _iSkippedAudioPacketsCount);
        line("Reported samples: ", _audio.iReportedSampleCount);
        line("Pending rendering audio packets: ", _audio.iReportedSampleCount - _audio.iRenderedSampleCount);
    }
    return sInfo;
}
