#include "streaming/MediaOutput.h"

#include "core/Log.h"
#include "core/Reports.h"
#include "platform/Async.h"
#include "playback/HMediaStreamSource.h"
#include "playback/JpegRenderer.h"
#include "playback/MediaPlayer.h"
#include "playback/SoftwareVideoPlayer.h"

namespace {

using Seconds = std::chrono::duration<double>;

constexpr auto kWatchDogInterval = 300ms;
constexpr Seconds kMaxVideoGap = 8s;
constexpr Seconds kMaxAudioGap = 4s;
constexpr std::size_t AUDIO_SAMPLE_QUEUE_LENGTH_MAX = 30;

/// The samples as one, for the time of `reference` if there is one. Null when there are none.
VideoSample Join(const std::vector<VideoSample>& samples, const VideoSample& reference = nullptr) {
    if (samples.empty()) return nullptr;
    auto joined = std::make_shared<SliceDataVideo>(*samples.back());
    joined->queueData.clear();
    for (const auto& sample : samples) std::ranges::copy(sample->queueData, std::back_inserter(joined->queueData));
    if (reference) joined->uTimeStampTick = reference->uTimeStampTick;
    return joined;
}

bool IsH26x(VideoEncoding encoding) {
    return encoding == VideoEncoding::H264 || encoding == VideoEncoding::H265;
}

QSize PictureSizeOf(const ParameterSets& sets) {
    const PictureSize size = sets.GetPictureSize();
    return {size.iWidth, size.iHeight};
}

}  // namespace

MediaOutput::MediaOutput(Targets targets, Listener listener)
    : _targets(std::move(targets)),
      _listener(std::move(listener)),
      _sUri(_targets.StreamingUri.toString(QUrl::RemoveUserInfo)) {
    _watchDog.callOnTimeout([this] { Guarded("Exception from WatchDog():", [this] { WatchDog(); }); });
    _watchDog.start(kWatchDogInterval);
}

MediaOutput::~MediaOutput() {
    StopRendering();
}

void MediaOutput::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&_watchDog, [call = std::move(call)] { Guarded(call); }, Qt::QueuedConnection);
}

void MediaOutput::InitializeMediaElements() {
    _sets = {};
    _paramSamples.clear();
    _IDRSliceDataVideo.reset();
    _bH26XInitialized = false;
    Guarded("Exception from InitializeMediaElements().", [this] { CreateSources(); });
}

void MediaOutput::CreateSources() {
    for (const auto& player : {_targets.MpeVideo, _targets.MpeAudio}) {
        if (player) player->Pause();
    }
    StopRendering();

    const HMediaStreamSource::Owner owner{_listener.AddLog, [this](const QString& sStatus) {
                                              Post([this, sStatus] { _listener.ShowStatus(sStatus, true); });
                                          }};
    if (!_targets.bUseOpenSouce) _mediaSourceVideo = std::make_shared<HMediaStreamSource>(owner, _targets.StreamingUri);
    _mediaSourceAudio = std::make_shared<HMediaStreamSource>(owner, _targets.StreamingUri);
}

void MediaOutput::StopRendering() {
    if (const auto source = std::exchange(_mediaSourceVideo, nullptr)) {
        source->Dispose();
    } else {
        _listener.AddLog("_mediaSourceVideo is null in StopRendering()");
    }
    if (const auto source = std::exchange(_mediaSourceAudio, nullptr)) source->Dispose();
}

void MediaOutput::SetAudioFormat(AudioFormat format) {
    _audioFormat = std::move(format);
}

void MediaOutput::QueueParameterSets(const std::vector<VideoSample>& samples) {
    _paramSamples = samples;
    if (_mediaSourceVideo && !samples.empty()) _mediaSourceVideo->qVideoSamples.EnqueuePicture(Join(samples));
}

void MediaOutput::SetupMediaElement(const ParameterSets& sets) {
    try {
        _sets = sets;
        SetupMediaElementVideoOnly();
        SetupMediaElementAudioOnly();
    } catch (const std::exception& ex) {
        _listener.ShowStatus("Error in setting up streaming decoder:" + MessageOf(ex), true);
        Utility::LogMessageJsonExAsynch("Exception in SetupMediaElement():", ex);
    }
}

void MediaOutput::SetupMediaElementVideoOnly() {
    if (!_mediaSourceVideo || !IsH26x(_sets.encoding) || _sets.GetSPS().empty()) return;

    QSize size;
    try {
        size = PictureSizeOf(_sets);
    } catch (const std::exception& ex) {
        _listener.ShowStatus("Error in initializing streaming decoder:" + MessageOf(ex), true);
        return;
    }
    _listener.OnPictureSize(size);
    _mediaSourceVideo->InitializeVideo({_sets.encoding, size});
    _listener.AddLog(QString("Resolution: %1x%2").arg(size.width()).arg(size.height()));

    const auto& player = _targets.MpeVideo;
    if (!player) return;
    try {
        _mediaSourceVideo->SetOnAbnormalMediaStreamClose([this, iID = _mediaSourceVideo->iHMediaStreamSourceID] {
            Post([this, iID] { OnAbnormalMediaStreamClose(iID); });
        });
        player->SetSource(_mediaSourceVideo);
        _listener.AddLog(_sUri + " mpeVideo source has been set.");
        // A reconnection must not set a view moving whose button says that it is paused.
        if (!_listener.IsPaused()) player->Play();
        _listener.OnVideoPlayStarted();
        _listener.AddLog("mpeVideo has started to play. MediaPlayer PlaybackSession PlaybackState: " +
                         ToString(player->PlaybackState()) + NL + _sUri);
    } catch (const std::exception& ex) {
        _listener.ShowStatus("Error in setting up the video player:" + MessageOf(ex), true);
        Utility::LogMessageJsonExAsynch("Exception in SetMediaStreamSource().", ex);
    }
}

void MediaOutput::SetupMediaElementAudioOnly() {
    Guarded("Exception from SetupMediaElementAudioOnlyAsync():", [this] {
        if (_targets.bMuted) return _listener.AddLog("Muted. No need to set up audio.");
        const auto descriptor = GetAudioDescriptor();
        const auto& player = _targets.MpeAudio;
        if (!descriptor || !player) return _listener.AddLog("Null AudioStreamDescriptor. No audio. This is normal.");
        if (!_mediaSourceAudio)
            return _listener.AddLog("_mediaSourceAudio is null in SetupMediaElementAudioOnlyAsync().");

        _mediaSourceAudio->InitializeAudio(*descriptor);
        player->SetSource(_mediaSourceAudio);
        _listener.AddLog("MediaPlayerElement for audio has been set up. AudioEncodingName: " +
                         _audioFormat.AudioEncodingName);
        player->Play();
        _listener.AddLog("MediaPlayerElement for audio has started.");
    });
}

std::optional<AudioEncodingProperties> MediaOutput::GetAudioDescriptor() const {
    const auto& [sName, Wfx, HEAACwf] = _audioFormat;
    const QString sKind = sName.toLower();

    if (sKind == "mpeg4-generic") {
        if (!HEAACwf) {
            Utility::LogMessageJsonAsync("heaacwf is null when there are audio data for AAC");
            return std::nullopt;
        }
        // A description that names no channel count means one channel (RFC 4566).
        const WaveFormatEx& header = HEAACwf->wfInfo.wfx;
        auto properties = AudioEncodingProperties::CreateAac(header.SamplesPerSec, std::max<int>(header.Channels, 1),
                                                             HEAACwf->baAudioSpecificConfig);
        if (properties.IsValid()) {
            _listener.AddLog("AudioStreamDescriptor has been created for AAC.");
            return properties;
        }
        _listener.AddLog("Failed to create AudioEncodingProperties by AudioEncodingProperties.CreateAac()");
    } else if (sKind == "g.711 pcmu" || sKind == "g.711 pcma") {
        if (!Wfx) {
            Utility::LogMessageJsonAsync("wfx is null when there are audio data for " + sName);
            return std::nullopt;
        }
        auto properties = AudioEncodingProperties::CreatePcm(Wfx->SamplesPerSec, Wfx->Channels, Wfx->BitsPerSample);
        if (properties.IsValid()) {
            _listener.AddLog("AudioStreamDescriptor has been created for " + sName);
            return properties;
        }
        _listener.AddLog(QString("AudioEncodingProperties is null in GetAudioDescriptor().  Wfx.SamplesPerSec: %1, "
                                 "Wfx.Channels: %2, Wfx.BitsPerSample: %3 ")
                             .arg(Wfx->SamplesPerSec)
                             .arg(Wfx->Channels)
                             .arg(Wfx->BitsPerSample));
    } else {
        _listener.AddLog("Unhandled audio type: " + sName + ".  Likely no audio for this stream.");
    }
    return std::nullopt;
}

void MediaOutput::InitializeOpenSource(const ParameterSets& sets) {
    if (std::exchange(_bH26XInitialized, true)) return;
    _listener.ShowStatus("Media playing has started with open-source decoder.", true);
    _listener.OnVideoPlayStarted();

    _softwarePlayer.reset();
    if (IsH26x(sets.encoding)) {
        StartSoftwarePlayer(sets);
    } else {
        _listener.ShowStatus("Neither H.264 nor H.265: " + ToString(sets.encoding), true);
    }
    SetupMediaElementAudioOnly();
}

void MediaOutput::StartSoftwarePlayer(const ParameterSets& sets) {
    QSize size;
    try {
        size = PictureSizeOf(sets);
    } catch (const Error&) {
        // The size is only a hint here: the decoder finds the parameter sets in the stream.
    }
    try {
        const auto onSizeChanged = [this](QSize newSize) {
            Post([this, newSize] { _listener.OnPictureSize(newSize); });
        };
        _softwarePlayer =
            std::make_unique<SoftwareVideoPlayer>(VideoEncodingProperties{sets.encoding, size}, _targets.img,
                                                  SoftwareVideoPlayer::Owner{_listener.IsPaused, onSizeChanged});
        if (const auto sample = Join(sets.ToSamples(0))) _softwarePlayer->Enqueue(sample);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

void MediaOutput::QueueVideo(const VideoSample& sample) {
    if (_softwarePlayer) {
        _softwarePlayer->Enqueue(sample);
    } else if (_mediaSourceVideo) {
        _mediaSourceVideo->qVideoSamples.EnqueuePicture(sample);
        if (sample->bIDR) _IDRSliceDataVideo = sample;
    }
}

int MediaOutput::QueuedVideoCount() const {
    if (!_mediaSourceVideo || !_targets.MpeVideo) return 0;
    const bool bPlaying = _targets.MpeVideo->PlaybackState() == MediaPlaybackState::Playing;
    return bPlaying ? _mediaSourceVideo->qVideoSamples.Count() : 0;
}

void MediaOutput::QueueAudio(const Sample& sample) {
    if (!_mediaSourceAudio) return;
    _mediaSourceAudio->qAudioSamples.Enqueue(sample, [this](auto& entries) {
        if (entries.size() <= AUDIO_SAMPLE_QUEUE_LENGTH_MAX) return;
        entries.erase(entries.begin(), entries.begin() + 2);
        _iDroppedAudioPacketsCount += 2;
    });
}

void MediaOutput::RenderJPEGAsync(QByteArray abJPEG) {
    Guarded("Exception from RenderJPEGAsync():", [&] {
        if (!_jpegRenderer) {
            _jpegRenderer = std::make_unique<JpegRenderer>(_targets.img, [this](QSize, const QString& sError) {
                Post([this, sError] {
                    _listener.SetShowStatus(!sError.isEmpty());
                    if (!sError.isEmpty()) _listener.ShowStatus(sError, false);
                });
            });
        }
        _jpegRenderer->Render(std::move(abJPEG), !_listener.IsPaused());
    });
}

void MediaOutput::ReinitializeMediaPlayerElements() {
    Guarded("Exception from ReinitializeMediaPlayerElements().", [this] {
        _listener.AddLog(_sUri + "  Reinitializing MediaPlayerElements...");
        const VideoSample reference = _mediaSourceVideo ? _mediaSourceVideo->qVideoSamples.Peek() : nullptr;
        CreateSources();

        auto samples = _paramSamples;
        if (_IDRSliceDataVideo) samples.push_back(_IDRSliceDataVideo);
        if (_mediaSourceVideo && !samples.empty()) {
            _mediaSourceVideo->qVideoSamples.EnqueuePicture(Join(samples, reference));
        }
        SetupMediaElement(_sets);
    });
}

void MediaOutput::OnAbnormalMediaStreamClose(int iSourceID) {
    if (!_mediaSourceVideo || _mediaSourceVideo->iHMediaStreamSourceID != iSourceID) return;
    const bool bHEVCFailure = _mediaSourceVideo->bHEVCFailure();
    _listener.AddLog(_sUri + " Reinitializing MPE upon OnAbnormalMediaStreamClose.");
    ReinitializeMediaPlayerElements();
    _listener.ShowStatus(
        bHEVCFailure ? HMediaStreamSource::HEVCAdvice() : HMediaStreamSource::DecodingFailure(_sets.encoding), true);
}

void MediaOutput::WatchDog() {
    if (_mediaSourceVideo && !_listener.IsPaused()) {
        const auto& queue = _mediaSourceVideo->qVideoSamples;
        if (const Seconds gap = queue.Span(); gap > kMaxVideoGap) {
            _listener.AddLog(
                QString("Large video gap (s): %1  qH26xVideoSamples size: %2").arg(gap.count()).arg(queue.Count()));
            ReinitializeMediaPlayerElements();
        }
    }

    // A view mutes by pausing its audio player. The queue then fills up by design, which is no stall.
    const auto& player = _targets.MpeAudio;
    if (_targets.bUseOpenSouce || !_mediaSourceAudio || !player) return;
    if (player->PlaybackState() != MediaPlaybackState::Playing) return;
    if (const Seconds span = _mediaSourceAudio->qAudioSamples.Span(); span > kMaxAudioGap) {
        _listener.AddLog(_sUri + "  4-second audio gap");
        ReinitializeMediaPlayerElements();
    } else {
        player->SetPlaybackRate(std::clamp(span.count() + 0.3, 1.0, 3.0));
    }
}

PicturePtr MediaOutput::bgraLast() const {
    return _softwarePlayer ? _softwarePlayer->LastPicture() : nullptr;
}

MediaOutput::Summary MediaOutput::GetSummary() const {
    Summary summary{.bHasVideoSource = _mediaSourceVideo != nullptr,
                    .iInitialBufferedSampleCount = HMediaStreamSource::iInitialBufferedSampleCount,
                    .iDroppedAudioPacketsCount = _iDroppedAudioPacketsCount};
    if (_mediaSourceVideo) summary.sVideoDebugInfo = _mediaSourceVideo->GetDebugInfo();
    if (_mediaSourceAudio) summary.sAudioDebugInfo = _mediaSourceAudio->GetDebugInfo();
    if (_targets.MpeVideo) {
        summary.sVideoPlaybackState = ToString(_targets.MpeVideo->PlaybackState());
        summary.sVideoPlaybackRate = QString::number(_targets.MpeVideo->PlaybackRate());
    }
    if (_targets.MpeAudio) summary.sAudioPlaybackState = ToString(_targets.MpeAudio->PlaybackState());
    if (_softwarePlayer) summary.dictFrameRenderingWaitingCount = _softwarePlayer->dictFrameRenderingWaitingCount();
    return summary;
}
