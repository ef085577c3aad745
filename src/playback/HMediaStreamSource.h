#pragma once

#include <QUrl>
#include <functional>

#include "core/QueueLimitSize.h"
#include "playback/EncodingProperties.h"
#include "playback/VideoSampleQueue.h"

/// What a player gets for a request: one queued sample and when to present it.
struct MediaStreamSample {
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds Timestamp;
    std::chrono::steady_clock::time_point arrival;
    bool bKeyFrame = false;
};

/// The bridge between a stream and a `MediaPlayer`: a producer fills a queue, the player's thread pulls samples from
/// it, and this class decides what is handed over and with which time. One object serves video or audio, and is not
/// used again after `Dispose`. Any thread may call it.
class HMediaStreamSource {
public:
    /// Where log entries and (logged) status texts go. Either may be empty. Called on any thread, never after
    /// `Dispose`.
    struct Owner {
        std::function<void(const QString&)> AddLog;
        std::function<void(const QString&)> ShowStatus;
    };

    enum class ClosedReason { UnknownError, UnsupportedEncodingFormat };

    HMediaStreamSource(Owner owner, const QUrl& uri);

    void InitializeVideo(const VideoEncodingProperties& properties);
    void InitializeAudio(const AudioEncodingProperties& properties);
    std::optional<VideoEncodingProperties> VideoProperties() const;
    std::optional<AudioEncodingProperties> AudioProperties() const;

    /// The handler is called at most once, on the player's thread, when the player gives up on the video. It must
    /// only pass the news to another thread.
    void SetOnAbnormalMediaStreamClose(std::function<void()> handler);

    /// Empties the queues; waiting and later requests get no sample.
    void Dispose();

    QString GetDebugInfo() const;
    int iCurrentVideoPresentationTimeMS() const;
    int iCurrentAudioPresentationTimeMS() const;
    int UnrenderedSampleCount() const;
    /// Whether the player gave up on H.265 because the FFmpeg in use cannot decode it; a rendered picture clears it.
    bool bHEVCFailure() const;

    /// What is shown when the FFmpeg in use cannot decode H.265.
    static QString HEVCAdvice();
    /// What is shown when a stream of that encoding cannot be decoded.
    static QString DecodingFailure(VideoEncoding encoding);

    // The player's side. A request waits until there is a sample, the source is disposed or a stop is requested.
    void VideoStarting();
    void VideoPaused();
    std::optional<MediaStreamSample> ReportVideoSample(std::stop_token stop);
    void VideoSampleRendered();
    void VideoClosed(ClosedReason reason);
    void AudioStarting();
    std::optional<MediaStreamSample> ReportAudioSample(std::stop_token stop);
    /// True when sound is piling up, and the player should step over the next sample.
    bool AudioSampleRendered();

    VideoSampleQueue qVideoSamples;
    SampleQueue<SliceData> qAudioSamples;
    const int iHMediaStreamSourceID;
    /// Playback starts with the first sample: none is ever held back.
    static constexpr int iInitialBufferedSampleCount = 0;

private:
    using Clock = std::chrono::steady_clock;

    /// What is recorded alike about video and audio.
    struct Track {
        Clock::time_point initialized;
        std::chrono::milliseconds renderingDelay{};
        std::chrono::system_clock::time_point lastSampleReport = std::chrono::system_clock::now();
        std::uint64_t ulTimeStampPre = 0;
        std::optional<std::uint64_t> lStartTick;
        SampleTicks currentTime{};
        std::int64_t iSampleCount = 0;
        std::int64_t iReportedSampleCount = 0;
        std::int64_t iRenderedSampleCount = 0;
        bool bRenderingStarted = false;

        void Start();
        /// Counts a sample as handed over; returns its time since the first.
        SampleTicks Report(std::uint64_t uTimeStampTick);
        QString LastSampleReportText() const;
    };

    void AddLog(const QString& sText) const;
    void CountRendered(Track& track, const QString& sKind);

    const QString _sUri;
    mutable std::recursive_mutex _mutex;  // held while the owner is called, who may ask for the state
    Owner _owner;
    std::function<void()> _onAbnormalMediaStreamClose;
    std::optional<VideoEncodingProperties> _vep;
    std::optional<AudioEncodingProperties> _aep;
    Track _video;
    Track _audio;
    std::chrono::milliseconds _tsPreVideo{};
    std::chrono::milliseconds _tsActual{};
    Clock::time_point _lastVideoSampleReport = Clock::now();
    QueueLimitSize<int> _qlsVideoIntervalMS{100};
    QString _sDebug;
    int _iNonIDRCountBeforeFirstIDR = 0;
    int _iSkippedAudioPacketsCount = 0;
    bool _bIDRSampleReported = false;
    bool _bHEVCFailure = false;
    bool _bDisposed = false;
};
