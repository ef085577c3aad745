/*
 * Plays a phone camera's sound, fetched over a raw TCP connection as a WAV file without an end.
 * When a stream starts, a detached coroutine connects, sends a GET, and on a 401 connects again
 * with credentials. Whatever answer is not a 401 goes on to the WAV reader, which cuts the bytes
 * into whole frames and queues them for the media player. One cancel token, fired by the stream's
 * end or the view's disposal, stops every stage. Errors thrown on the way surface in
 * StartAudioListeningAsync, which stays silent once that token has fired.
 */
#include "cameraview/audio/AudioListening.h"

#include "cameras/NVTInfo.h"
#include "codec/WavChunks.h"
#include "codec/WaveFormat.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "platform/ByteSource.h"
#include "platform/HttpAuthentication.h"
#include "platform/TcpConnection.h"
#include "playback/HMediaStreamSource.h"
#include "playback/MediaPlayer.h"

namespace {

constexpr qsizetype kChunkSize = 1024;
// At 8000 Hz, mono, 16 bits, this is 3 s of 16000 bytes each, so 48000 bytes may wait.
constexpr std::size_t kMostQueuedMS = 3000;
constexpr auto kConnectTime = 21s;

// Buffers what the search for an HTTP head has read, so that the WAV reader still gets the first
// bytes of the sound. It keeps only a reference: the connection must outlive it.
class ConnectionSource final : public ByteSource {
public:
    explicit ConnectionSource(TcpConnection& connection) : _connection(connection) {}

    // Gives what is buffered before it reads again, and may give fewer bytes than asked for. An
    // empty result means that the connection has ended, since there is no deadline here.
    Task<QByteArray> ReadAsync(qsizetype maxSize) override {
        if (_received.isEmpty()) _received = co_await _connection.ReadAsync(QDeadlineTimer::Forever);
        const QByteArray bytes = _received.left(maxSize);
        _received.remove(0, bytes.size());
        co_return bytes;
    }

    /// The head of an HTTP answer, which a phone sends only when it refuses; nothing when the sound begins at once.
    /// `bVerdict`: the request carried credentials, whose verdict is heard also when the listening ends meanwhile.
    Task<std::optional<HttpResponseHead>> TakeHeadAsync(QDeadlineTimer deadline, bool bVerdict) {
        static const QByteArray kHttp = "HTTP/";
        for (;;) {
            // Fewer than five bytes decide nothing: after "RIFF" alone the loop reads on, and the
            // fifth byte shows that this is sound and not a head.
            if (_received.size() >= kHttp.size() && !_received.startsWith(kHttp)) co_return std::nullopt;
            if (auto head = HttpResponseHead::Take(_received)) co_return head;
            const QByteArray more =
                co_await (bVerdict ? _connection.ReadVerdictAsync(deadline) : _connection.ReadAsync(deadline));
            // The connection closed before a whole head came. The caller sees the same empty
            // result as for sound, and uses HasBytes to tell the two apart.
            if (more.isEmpty()) co_return std::nullopt;
            _received += more;
        }
    }

    bool HasBytes() const { return !_received.isEmpty(); }

private:
    TcpConnection& _connection;
    QByteArray _received;
};

/// The first request carries no credentials: they go only to a phone that asks for them.
QByteArray RequestFor(const QUrl& uri, const QByteArray& authorization) {
    QByteArray request = "GET " + Http::RequestTarget(uri) +
                         " HTTP/1.0\r\nPragma: no-cache\r\nCache-Control: no-cache\r\nAccept: application/wav\r\n"
                         "User-Agent:TRV\r\n";
    if (!authorization.isEmpty()) request += "Authorization: " + authorization + "\r\n";
    return request + "\r\n";
}

/// Throws for a format that cannot be played.
WaveFormatEx FormatOf(const fmtChunk& chunk) {
    // The byte rate is worked out from the frame size and not taken from the chunk: 8000 frames of
    // 2 bytes make 16000 bytes a second. Enqueue measures its limit with it.
    const WaveFormatEx format{.FormatTag = WaveFormatEx::WAVE_FORMAT_PCM,
                              .Channels = static_cast<std::int16_t>(chunk.wChannels),
                              .SamplesPerSec = static_cast<std::int32_t>(chunk.dwSamplesPerSec),
                              .AvgBytesPerSec = static_cast<std::int32_t>(chunk.dwSamplesPerSec * chunk.wBlockAlign),
                              .BlockAlign = static_cast<std::int16_t>(chunk.wBlockAlign),
                              .BitsPerSample = static_cast<std::int16_t>(chunk.wBitsPerSample)};
    format.ValidateWaveFormat();
    // A rate above 2147483647 turns negative in the cast and is caught here together with zero.
    // The rate is needed later for the time stamps and the queue limit.
    if (format.SamplesPerSec <= 0) throw Error(ErrorKind::InvalidData, "SamplesPerSec must be above 0");
    return format;
}

/// A player that is paused or stalled must not make the queue grow, nor fall far behind.
void Enqueue(HMediaStreamSource& source, Sample sample, const WaveFormatEx& format) {
    source.qAudioSamples.Enqueue(std::move(sample), [&format](auto& entries) {
        std::size_t iBytes = 0;
        for (const auto& entry : entries) iBytes += entry.sample->getDataSizeTotal();
        // Multiplying both sides avoids a rounding division. The oldest sound goes first, and the
        // loop stops before it could touch an empty queue, because no bytes are never above the
        // limit.
        while (iBytes * 1000 > kMostQueuedMS * static_cast<std::size_t>(format.AvgBytesPerSec)) {
            iBytes -= entries.front().sample->getDataSizeTotal();
            entries.pop_front();
        }
    });
}

}  // namespace

void AudioListening::OnStreamStarted() {
    if (const auto camera = _state->ni(); camera && camera->mvtTye == NVTType::QUARNEL) {
        Detach(StartAudioListeningAsync(camera, _state->streamEnded));
    }
}

Task<> AudioListening::StartAudioListeningAsync(std::shared_ptr<NVTInfo> camera, CancelToken streamEnded) {
    // The coroutine is detached, so this reference keeps the object alive until the run is over.
    const auto self = shared_from_this();
    // Joins two reasons to stop into one token. Both registrations are held in locals, so they
    // last for the whole run.
    const CancelToken ended;
    const auto onStreamEnded = streamEnded.OnCancel([ended] { ended.Cancel(); });
    const auto onDisposed = _state->bDisposed.OnCancel([ended] { ended.Cancel(); });
    try {
        co_await ListenAsync(camera, ended);
    } catch (const std::exception& ex) {
        // After the end, a failure is the expected result of the cancelled connection and is not
        // worth a message.
        if (ended.IsCancelled()) co_return;
        if (KindOf(ex) == ErrorKind::HostNotFound) {
            Utility::ShowMessageAsync("Unable to start audio listening.  The address appears to be wrong: " +
                                      camera->sAddress);
        } else if (KindOf(ex) == ErrorKind::InvalidData || KindOf(ex) == ErrorKind::InvalidArgument) {
            Utility::ShowMessageAsync("Unable to start audio listening.  Error: " + MessageOf(ex));
        } else {
            Utility::LogOrReport("Exception in StartAudioListeningAsync():", ex);
        }
    }
}

Task<> AudioListening::ListenAsync(std::shared_ptr<NVTInfo> camera, CancelToken ended) {
    const QString sURL = "http://" + camera->sAddress + "/audio.wav";
    PCLUtility::AddLog("Quarnel audio URL: " + sURL);
    const QUrl uri(sURL);
    // Thrown as HostNotFound so that the caller words it as a wrong address. Connection failures
    // do not get that far, as they are handled below with a tip.
    if (!uri.isValid() || uri.host().isEmpty()) throw Error(ErrorKind::HostNotFound, "Invalid URI");

    _state->SetTip(XRUtils::GetString("establishing_audio_listening_channel_"));
    // Lives outside the loop, since it must remember across connections what was asked and
    // answered. Each pass has a fresh connection, and only a 401 that can be answered leads to
    // another pass.
    HttpAuthentication authentication({.sUserName = camera->sUserName, .sPassword = camera->sPassword});
    QByteArray authorization;
    for (;;) {
        TcpConnection socket(ended);
        try {
            co_await socket.ConnectAsync(uri.host(), static_cast<quint16>(uri.port(80)), Scaled(kConnectTime));
        } catch (const Error&) {
            authentication.Dropped();  // the credentials, if any, did not leave
            if (!ended.IsCancelled()) _state->SetTip("Failed to establish the audio listening channel.");
            co_return;
        }
        ended.ThrowIfCancelled();
        PCLUtility::AddLog("Quarnel audio connected for " + sURL);
        _state->SetTip("Audio listening channel has been established.");

        socket.Write(RequestFor(uri, authorization));
        PCLUtility::AddLog("Quarnel audio request has been sent for " + sURL);
        ConnectionSource input(socket);
        // The credentials have a log-in's time for the phone's verdict; without them the sound may take its time.
        std::optional<HttpResponseHead> head;
        try {
            head = co_await input.TakeHeadAsync(authorization.isEmpty()
                                                    ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                    : QDeadlineTimer(Scaled(LogInRefusals::kLogInTimeout)),
                                                !authorization.isEmpty());
        } catch (const Error& ex) {
            if (ex.Kind() != ErrorKind::TimedOut) throw;  // ended, or the connection lost: no verdict either way
            authentication.Unanswered();
            _state->SetLastingTip("Listening failed: the phone gave no answer to the user name and password.");
            co_return PCLUtility::AddLog("Quarnel audio had no answer to its credentials for " + sURL);
        }
        // The phone sends its sound without a head once it has taken the credentials.
        const auto settle = [&] {
            // A head is judged by its status, and sound without a head counts as accepted. If the
            // connection closed without a byte, nothing is settled here.
            if (head) {
                authentication.Settle(*head, uri);
            } else if (input.HasBytes()) {
                authentication.Settle(HttpResponseHead{.iStatus = 200}, uri);
            }
        };
        if (ended.IsCancelled()) co_return settle();  // its verdict counts all the same
        if (head && head->iStatus == 401) {
            // A refusal counts with the camera's other paths, and the credentials wait for their turn with theirs.
            authorization.clear();
            // Asked before waiting, so that a challenge without a possible answer does not queue
            // for a turn. The credentials were cleared above, so they stay empty in that case and
            // the tips below follow.
            if (authentication.WillAnswer(*head, uri)) {
                const auto turn = co_await authentication.AwaitTurnAsync(uri, LogInRefusals::kAttemptTimeout, ended);
                if (turn == LogInRefusals::Turn::Wait) co_return;  // the stream has ended
                authorization = authentication.Answer(*head, "GET", uri);
            }
            if (!authorization.isEmpty()) continue;
            // Told until something else is, since a picture coming meanwhile says nothing of the sound.
            if (authentication.HeldBackUnanswered()) {
                // Asked before the refusals, so that a camera's silence is not told as a wrong
                // password. Without any credentials no tip is set, only the log entry.
                _state->SetLastingTip(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
            } else if (authentication.Refused() || authentication.HeldBack()) {
                _state->SetLastingTip(XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
            } else if (authentication.HasCredentials()) {
                // Nothing was refused: no credentials can answer what it asks for.
                _state->SetLastingTip(
                    "Listening failed: the phone asks for a kind of authentication that cannot be answered.");
            }
            co_return PCLUtility::AddLog("Quarnel audio was refused for " + sURL);
        }
        settle();
        PCLUtility::AddLog("Quarnel audio stream has been obtained for " + sURL);
        // The source and its connection are locals of this coroutine and passed by reference, so
        // the playing must be awaited here, not detached.
        co_return co_await PlayAsync(input, sURL, ended);
    }
}

Task<> AudioListening::PlayAsync(ByteSource& input, QString sURL, CancelToken ended) {
    // The phone sends no HTTP head: the file starts at the first byte.
    const RIFFChunk riff = co_await RIFFChunk::CreateFromReaderAsync(input);
    // Also ends the run for an answer whose bytes are no WAV file.
    if (riff.sGroupID != "RIFF") co_return;
    const fmtChunk chunk = co_await fmtChunk::CreateFromReaderAsync(input);
    // Read only to move past the header to the first frame. Its size is not used, as the sound
    // lasts until the connection or the stream ends.
    co_await dataChunkHeader::CreateFromReaderAsync(input);
    ended.ThrowIfCancelled();

    const WaveFormatEx format = FormatOf(chunk);
    PCLUtility::AddLog("Quarnel audio stream's WaveFormatEx has been configured for " + sURL);
    const auto source = std::make_shared<HMediaStreamSource>(HMediaStreamSource::Owner{}, QUrl(sURL));
    SetUpPlayer(source, format, sURL);

    std::uint64_t ulSampleCount = 0;
    QByteArray pending;  // a read may end inside a frame
    while (!ended.IsCancelled()) {
        // Asks only for what fills the chunk: with 3 bytes left over, at most 1021 more.
        const QByteArray bytes = co_await input.ReadAsync(kChunkSize - pending.size());
        if (bytes.isEmpty()) break;
        pending += bytes;
        // With frames of 4 bytes, 1023 pending bytes give 255 frames: 1020 bytes are queued and 3
        // wait for the next read. Passing on a part of a frame would shift all the sound after it.
        const qsizetype iFrames = pending.size() / format.BlockAlign;
        if (iFrames == 0) continue;

        const qsizetype iSize = iFrames * format.BlockAlign;
        ulSampleCount += static_cast<std::uint64_t>(iFrames);
        const auto sample = std::make_shared<SliceData>();
        // The count already includes this sample, so the stamp is the time of its end: 512 frames
        // at 8000 Hz give 64 ms for the first one.
        sample->uTimeStampTick = ToTicks(ulSampleCount, chunk.dwSamplesPerSec);
        sample->queueData.emplace_back(std::vector<std::uint8_t>(pending.cbegin(), pending.cbegin() + iSize));
        pending.remove(0, iSize);
        Enqueue(*source, sample, format);
    }
}

void AudioListening::SetUpPlayer(const std::shared_ptr<HMediaStreamSource>& source, const WaveFormatEx& format,
                                 const QString& sURL) {
    // Returning here or failing below does not stop PlayAsync, which goes on reading. The limit in
    // Enqueue then keeps the unplayed sound from piling up.
    if (!_state->mpeAudio) return Utility::LogMessageJsonAsync("Strange: mediaSourceAudio == null");
    try {
        // The source gets its format before the player gets the source, and playing starts last.
        source->InitializeAudio(
            AudioEncodingProperties::CreatePcm(format.SamplesPerSec, format.Channels, format.BitsPerSample));
        _state->mpeAudio->SetSource(source);
        _state->mpeAudio->Play();
        PCLUtility::AddLog("MPE has started to play for  Quarnel audio " + sURL);
    } catch (const std::exception& ex) {
        _state->SetTip("Error in setting up the audio player:" + MessageOf(ex));
        Utility::LogMessageJsonExAsynch(_state->sTip(), ex);
    }
}
