/*
 * Plays a file by imitating a live source. Each Track has a reader thread that takes packets from
 * the file, waits until each is due, passes it through a bitstream filter and queues it in a
 * stream source, from which the track's own MediaPlayer plays. Video and sound are separate tracks
 * that open the file separately and share only the PlaybackControl. Pausing acts on the readers
 * through it, while the MediaPlayers stay in the playing state and run out of samples.
 */
#include "playback/MediaFilePlayer.h"

#include "codec/NALUnit.h"
#include "platform/Async.h"
#include "playback/FFmpeg.h"
#include "playback/HMediaStreamSource.h"
#include "playback/MediaPlayer.h"
#include "playback/PlaybackControl.h"
#include "playback/PlayerThread.h"

using FFmpeg::Check;

namespace {

/// One track of the file, fed to a player at its own pace as if it came from a camera.
class Track {
public:
    Track(const QString& sPath, AVMediaType type, std::shared_ptr<VideoCanvas> canvas)
        : _file(sPath, type), _player(std::move(canvas)) {
        const AVCodecParameters& format = *_file.Stream().codecpar;
        // This filter passes packets on unchanged, so Feed can treat sound and video alike.
        const char* sFilter = "null";
        if (format.codec_id == AV_CODEC_ID_H264 || format.codec_id == AV_CODEC_ID_HEVC) {
            const bool bH264 = format.codec_id == AV_CODEC_ID_H264;
            _source->InitializeVideo(
                {bH264 ? VideoEncoding::H264 : VideoEncoding::H265, {format.width, format.height}});
            // MP4 puts a length before each NAL unit and keeps parameter sets apart. The filter
            // gives the start code form that Enqueue splits, with the parameter sets in the
            // stream.
            sFilter = bH264 ? "h264_mp4toannexb" : "hevc_mp4toannexb";
        } else if (format.codec_id == AV_CODEC_ID_AAC) {
            _source->InitializeAudio(
                AudioEncodingProperties::CreateAac(format.sample_rate, format.ch_layout.nb_channels,
                                                   {format.extradata, format.extradata + format.extradata_size}));
        } else {
            throw Error(ErrorKind::Unsupported,
                        QString("Unable to find decoder: %1").arg(avcodec_get_name(format.codec_id)));
        }

        AVBSFContext* filter = nullptr;
        Check(av_bsf_alloc(av_bsf_get_by_name(sFilter), &filter), kFailure);
        _filter.reset(filter);
        // The filter must know the input format before av_bsf_init.
        Check(avcodec_parameters_copy(filter->par_in, &format), kFailure);
        Check(av_bsf_init(filter), kFailure);

        // The source must be initialized by now, since SetSource chooses between video and sound
        // by its properties. It also pauses the player, so Play has to follow.
        _player.SetSource(_source);
        _player.Play();
    }

    // The thread keeps a reference to the control, which must outlive this track.
    void Start(PlaybackControl& control) {
        _thread.emplace("file reader", [this, &control](std::stop_token stop) { Feed(control, stop); });
    }

private:
    static constexpr auto kFailure = "Could not play the file";

    void Feed(PlaybackControl& control, std::stop_token stop) {
        using Clock = std::chrono::steady_clock;
        constexpr AVRational kTicks{1, SampleTicks::period::den};
        auto start = Clock::now();
        std::optional<std::int64_t> iFirst;

        while (const auto packet = _file.Read()) {
            if (!iFirst) iFirst = packet->dts;
            // Times count from the track's first packet: with a time base of 1/90000, a first time
            // of 9000 and a packet at 12000 give 3000, a thirtieth of a second. The subtraction
            // saturates, as times in a file can be extreme.
            const SampleTicks time(av_rescale_q(av_sat_sub64(packet->dts, *iFirst), _file.Stream().time_base, kTicks));
            // Packets before the first or absurdly late are dropped; one of those would otherwise
            // hold up the reader for as long as it claims.
            if (time < 0s || time > kLongestFile) continue;
            if (!SleepUntil(start + time, stop)) return;
            if (!control.IsPlaying()) {
                if (!control.WaitUntilPlaying(stop)) return;
                // Moves the start so that the held packet is due now. After a pause at 10 s, a
                // packet at 10.04 s follows 40 ms after resuming, and the pause is not caught up.
                start = Clock::now() - time;
            }
            // On success the filter takes the data and leaves the packet blank, so the same packet
            // can receive the results. There may be several, all with the time of the input.
            av_bsf_send_packet(_filter.get(), packet.get());
            while (av_bsf_receive_packet(_filter.get(), packet.get()) == 0) {
                Enqueue(*packet, time);
                av_packet_unref(packet.get());
            }
        }
    }

    void Enqueue(const AVPacket& packet, SampleTicks time) {
        auto sample = std::make_shared<SliceDataVideo>();
        sample->uTimeStampTick = time.count();
        sample->bIDR = packet.flags & AV_PKT_FLAG_KEY;
        if (_source->VideoProperties()) {
            // All NAL units of one packet go into one sample, so that a picture is queued as a
            // whole.
            for (const auto unit : SplitNALUnits({packet.data, std::size_t(packet.size)})) {
                sample->queueData.push_back(MakeNALPiece(unit));
            }
            _source->qVideoSamples.EnqueuePicture(std::move(sample));
        } else {
            // Copied, because Feed releases the packet's data right after this call.
            sample->queueData.emplace_back(std::vector(packet.data, packet.data + packet.size));
            _source->qAudioSamples.Enqueue(std::move(sample));
        }
    }

    static constexpr std::chrono::days kLongestFile{365};

    FFmpeg::InputFile _file;
    FFmpeg::Ptr<AVBSFContext> _filter;
    const std::shared_ptr<HMediaStreamSource> _source =
        std::make_shared<HMediaStreamSource>(HMediaStreamSource::Owner(), QUrl());
    MediaPlayer _player;
    // Declared last and so destroyed first: Feed uses the file, the filter and the source above.
    std::optional<PlayerThread> _thread;
};

}  // namespace

// The control comes first so that it is destroyed last, after the tracks whose threads refer to
// it.
struct MediaFilePlayer::State {
    PlaybackControl control;
    std::optional<Track> video;
    std::optional<Track> audio;
};

Task<std::shared_ptr<MediaFilePlayer>> MediaFilePlayer::OpenAsync(QString sPath, std::shared_ptr<VideoCanvas> canvas) {
    return RunOnWorker([sPath, canvas] { return std::make_shared<MediaFilePlayer>(sPath, canvas); });
}

MediaFilePlayer::MediaFilePlayer(const QString& sPath, std::shared_ptr<VideoCanvas> canvas)
    : _state(std::make_unique<State>()) {
    // A failure here leaves the constructor: without video there is no player.
    _state->video.emplace(sPath, AVMEDIA_TYPE_VIDEO, std::move(canvas));
    try {
        _state->audio.emplace(sPath, AVMEDIA_TYPE_AUDIO, nullptr);
    } catch (const Error&) {
        // No sound, or none that can be played: the video is still worth seeing.
    }
    Play();
    // Both tracks are open before either starts. Each reader takes its own start time, so opening
    // the sound in between would make it lag behind the video.
    _state->video->Start(_state->control);
    if (_state->audio) _state->audio->Start(_state->control);
}

// Defined here because destroying the state needs its complete type.
MediaFilePlayer::~MediaFilePlayer() = default;

void MediaFilePlayer::Play() {
    _state->control.SetPlaying(true);
}

// A reader looks at this when its current packet is due, and then holds that packet until playing
// resumes.
void MediaFilePlayer::Pause() {
    _state->control.SetPlaying(false);
}
