#pragma once

#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

#include "codec/ParameterSets.h"
#include "codec/WaveFormat.h"
#include "playback/EncodingProperties.h"
#include "playback/Picture.h"

class HMediaStreamSource;
class JpegRenderer;
class MediaPlayer;
class SoftwareVideoPlayer;
class VideoCanvas;

/// Hands the samples of one RTSP decoder to its players, watches their queues, and rebuilds them when they stall or
/// give up. It is made, called and destroyed on the stream's thread, which needs an event loop. No call throws.
class MediaOutput {
public:
    /// What the view provides. The canvas and the players may be null.
    struct Targets {
        QUrl StreamingUri;
        std::shared_ptr<VideoCanvas> img;  ///< for JPEG and the software path
        std::shared_ptr<MediaPlayer> MpeVideo;
        std::shared_ptr<MediaPlayer> MpeAudio;
        bool bUseOpenSouce = false;
        bool bMuted = false;
    };

    /// All must be set. `AddLog` and `IsPaused` are called on any thread, the others on the stream's.
    struct Listener {
        std::function<void(const QString& sText)> AddLog;
        std::function<bool()> IsPaused;
        std::function<void(const QString& sStatus, bool bLog)> ShowStatus;
        /// Sets `bVideoPlayStarted` and `VideoStartDateTime`.
        std::function<void()> OnVideoPlayStarted;
        /// Sets `iWidth` and `iHeight`.
        std::function<void(QSize size)> OnPictureSize;
        /// Sets `bShowStatus`: whether a JPEG picture failed to decode.
        std::function<void(bool bShowStatus)> SetShowStatus;
    };

    /// The sound that the session description announces.
    struct AudioFormat {
        QString AudioEncodingName;
        std::optional<WaveFormatEx> Wfx;
        std::optional<HEAACWaveFormat> HEAACwf;
    };

    /// For the decoder's summary and video information.
    struct Summary {
        bool bHasVideoSource = false;
        int iInitialBufferedSampleCount = 0;
        QString sVideoDebugInfo;
        QString sAudioDebugInfo;
        QString sVideoPlaybackState;  ///< empty without a player
        QString sVideoPlaybackRate;   ///< empty without a player
        QString sAudioPlaybackState;  ///< empty without a player
        int iDroppedAudioPacketsCount = 0;
        std::map<int, int> dictFrameRenderingWaitingCount;
    };

    /// Starts the watchdog.
    MediaOutput(Targets targets, Listener listener);
    /// Stops rendering; the listener is not called afterwards.
    ~MediaOutput();

    /// Begins a transport run: pauses the players and makes new, empty sources.
    void InitializeMediaElements();
    void SetAudioFormat(AudioFormat format);

    /// Queues the parameter sets for the player and keeps them for a rebuild.
    void QueueParameterSets(const std::vector<VideoSample>& samples);
    /// Starts the video player and then the audio player.
    void SetupMediaElement(const ParameterSets& sets);
    /// Starts the software path and the audio player. Only the first call of a run does anything.
    void InitializeOpenSource(const ParameterSets& sets);
    /// Starts the audio player alone, as a JPEG stream needs.
    void SetupMediaElementAudioOnly();

    /// One whole H.264 or H.265 picture, for the player or the software path.
    void QueueVideo(const VideoSample& sample);
    /// How many pictures wait for a player that is playing. A paused or disposed one counts as none: it must not hold
    /// up the stream, which may be being recorded.
    int QueuedVideoCount() const;
    void QueueAudio(const Sample& sample);
    /// Returns at once; the picture is decoded and shown on another thread.
    void RenderJPEGAsync(QByteArray abJPEG);

    /// Rebuilds sources and players, beginning with the parameter sets and the last key picture.
    void ReinitializeMediaPlayerElements();
    /// Disposes of the sources. Later samples for the players are dropped until the next run.
    void StopRendering();

    /// The last picture of the software path; null before the first.
    PicturePtr bgraLast() const;
    Summary GetSummary() const;

private:
    void CreateSources();
    void SetupMediaElementVideoOnly();
    void StartSoftwarePlayer(const ParameterSets& sets);
    std::optional<AudioEncodingProperties> GetAudioDescriptor() const;
    void OnAbnormalMediaStreamClose(int iSourceID);
    void WatchDog();
    /// Runs the call on the stream's thread, unless this object is gone by then.
    void Post(std::function<void()> call);

    const Targets _targets;
    const Listener _listener;
    const QString _sUri;
    QTimer _watchDog;
    AudioFormat _audioFormat;
    ParameterSets _sets;  // empty until the players have been set up in this run
    std::vector<VideoSample> _paramSamples;
    VideoSample _IDRSliceDataVideo;
    int _iDroppedAudioPacketsCount = 0;
    bool _bH26XInitialized = false;
    std::shared_ptr<HMediaStreamSource> _mediaSourceVideo;
    std::shared_ptr<HMediaStreamSource> _mediaSourceAudio;
    std::unique_ptr<SoftwareVideoPlayer> _softwarePlayer;
    std::unique_ptr<JpegRenderer> _jpegRenderer;
};
