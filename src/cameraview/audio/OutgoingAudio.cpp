#include "cameraview/audio/OutgoingAudio.h"

#include <deque>

#include <QtEndian>

#include "cameraview/audio/TalkRequest.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Retry.h"
#include "core/Strings.h"
#include "platform/Http.h"
#include "platform/HttpAuthentication.h"
#include "platform/Microphone.h"
#include "platform/TcpConnection.h"

namespace {

/// The camera should hear the latest speech, not a growing delay: three chunks may wait behind the next one.
constexpr std::size_t kMostQueuedChunks = 4;
constexpr qint64 kMostUnsentBytes = 4096;
constexpr qsizetype kMostAnswerBytes = qsizetype{64} * 1024;
constexpr auto kAnswerTime = 1s;
/// How long the credentials keep their place in the count while the camera's answer to them is awaited, as for its
/// other log-ins.
constexpr auto kVerdictTime = LogInRefusals::kLogInTimeout;
constexpr auto kConnectTime = 21s;

int LevelOf(const QByteArray& abPCM) {
    const qsizetype iCount = abPCM.size() / 2;
    qint64 lSum = 0;
    for (qsizetype i = 0; i < iCount; ++i) lSum += std::abs(qFromLittleEndian<qint16>(abPCM.constData() + 2 * i));
    return iCount == 0 ? 0 : static_cast<int>(lSum / iCount);
}

}  // namespace

class OutgoingAudio::Talk : public std::enable_shared_from_this<Talk> {
public:
    Talk(TalkRequest request, AudioDataSentCallback callback)
        : _request(std::move(request)), _audioDataSentCallback(std::move(callback)) {}

    Task<> StartTalkAsync();
    void End();

private:
    Task<> OpenMicrophoneAsync();
    Task<> SendDataAsync();
    /// Whether there is a new connection, on which the request's head has been written.
    Task<bool> InitiateTransmitConnectionAsync(std::optional<QByteArray> answer);
    Task<> ConnectAsync();
    Task<QByteArray> ReadAnswerAsync();
    /// Tells the answer to the credentials, which a camera that refuses them gives at once.
    Task<> HearVerdictAsync();
    void AudioStream_DataReading(const QByteArray& abPCM);
    void SendQueued();

    const TalkRequest _request;
    const AudioDataSentCallback _audioDataSentCallback;
    const CancelToken _ended;
    std::unique_ptr<Microphone> _mc;
    std::unique_ptr<TcpConnection> _tcpClientPOST;
    /// The credentials of the connection that carries the sound, until the camera's answer to them is known.
    std::unique_ptr<HttpAuthentication> _authentication;
    std::deque<QByteArray> queueSpeechData;
    /// The connection is the one that carries the sound.
    bool _bAuthorized = false;
};

Task<> OutgoingAudio::Talk::StartTalkAsync() {
    const auto self = shared_from_this();
    if (_request.uri.host().isEmpty() || !Http::IsWebAddress(_request.uri)) {
        Utility::ShowMessageAsync(
            "The appError in starting outgoing audio. Error: Invalid URI: it is no http or https address." + NL +
            "URL: " + PCLUtility::MaskSecrets(_request.uri.toString()));
        co_return;
    }
    const bool bOpened = co_await Utility::RepeatTryActionAsync(
        [this] { return OpenMicrophoneAsync(); },
        {.sStatementName = "await _mc.InitializeAsync(mcis)",
         .atExcludedExceptions = {ErrorKind::Denied, ErrorKind::NotFound, ErrorKind::Busy, ErrorKind::Cancelled},
         .sCaller = "StartTalkAsync"});
    if (_ended.IsCancelled()) co_return;
    if (!bOpened) {
        Utility::ShowMessageAsync(
            "Initializing the microphone failed. Please make sure a microphone is available and working.");
        co_return;
    }
    co_await SendDataAsync();
}

Task<> OutgoingAudio::Talk::OpenMicrophoneAsync() {
    _ended.ThrowIfCancelled();
    _mc = Microphone::Open(
        {.OnData =
             [this](const QByteArray& abPCM) {
                 Guarded("Exception in AudioStream_DataReading():", [&] { AudioStream_DataReading(abPCM); });
             },
         .OnFailed =
             [](const QString& sMessage) { Utility::ShowMessageAsync("Microphone use failed.  Error: " + sMessage); }});
    co_return;
}

Task<> OutgoingAudio::Talk::SendDataAsync() {
    bool bConnected = co_await InitiateTransmitConnectionAsync(std::nullopt);
    QByteArray answer;
    if (bConnected) {
        answer = co_await ReadAnswerAsync();
    } else {
        PCLUtility::AddLog("_tcpClientPOST is null or not connected in SendDataAsync()");
    }
    // An Amcrest camera takes the sound on the first connection, unless it asks who is talking.
    if (const QString sWhy = _request.Unanswerable(answer); !sWhy.isNull()) {
        if (_tcpClientPOST) _tcpClientPOST->Close();
        Utility::ShowMessageAsync(sWhy);
        co_return;
    }
    if (!_request.IsAmcrest() || !bConnected || TalkRequest::ChallengeOf(answer)) {
        if (_tcpClientPOST) _tcpClientPOST->Close();
        if (TalkRequest::ChallengeOf(answer) && !_request.sUserName.isEmpty()) {
            // The credentials take their turn with the camera's other paths, and wait while it is theirs.
            _authentication = std::make_unique<HttpAuthentication>(
                HttpAuthentication::Options{.sUserName = _request.sUserName,
                                            .sPassword = _request.sPassword,
                                            .bSecureOrigin = _request.bSecureOrigin});
            const auto turn = co_await _authentication->AwaitTurnAsync(_request.uri, kVerdictTime, _ended);
            if (turn == LogInRefusals::Turn::Wait) co_return;  // the talk has ended
            if (turn == LogInRefusals::Turn::HeldBack) {
                Utility::ShowMessageAsync(XRUtils::GetString(
                    _authentication->HeldBackUnanswered() ? "the_camera_gave_no_answer_to_the_user_name_and_password_"
                                                          : "the_camera_refused_the_user_name_or_password_"));
                co_return;
            }
        }
        bConnected = co_await InitiateTransmitConnectionAsync(answer);
    }
    if (_ended.IsCancelled() || !bConnected) {
        // The talk ended before a word could come of the credentials, or they never left.
        if (_authentication) _authentication->Dropped();
        if (!_ended.IsCancelled()) Utility::ShowMessageAsync("Failed to connect to the device for outgoing audio.");
        co_return;
    }
    _bAuthorized = true;
    SendQueued();
    if (_authentication) co_await HearVerdictAsync();
}

Task<> OutgoingAudio::Talk::HearVerdictAsync() {
    // A camera that takes the sound mostly says nothing until it ends, so no answer in time is no verdict: the place
    // that the credentials took in the count is given up after `kVerdictTime`. The sound goes meanwhile, and the
    // connection is heard for as long as it lasts: a camera that refuses later has counted the refusal all the same.
    const QDeadlineTimer deadline(QDeadlineTimer::Forever);
    QByteArray answer;
    std::optional<HttpResponseHead> head;
    bool bHungUp = false;
    try {
        while (!head && answer.size() < kMostAnswerBytes) {
            const QByteArray more = co_await _tcpClientPOST->ReadAsync(deadline);
            if (more.isEmpty()) {
                bHungUp = true;
                break;
            }
            answer += more;
            head = HttpResponseHead::Take(answer);
        }
    } catch (const std::exception& ex) {
        bHungUp = !_ended.IsCancelled();
        PCLUtility::AddLog(QString("No answer to the talk-back credentials: ") + ex.what());
    }
    const auto authentication = std::move(_authentication);
    if (!head) {
        // A camera that takes the sound says nothing while it comes, so a talk that the user ended heard no verdict
        // to count. One that the camera ended without a word may have been a refusal.
        if (bHungUp) {
            authentication->Unanswered();
        } else {
            authentication->Dropped();
        }
        co_return;
    }
    if (_ended.IsCancelled() || !authentication->Settle(*head, _request.uri)) co_return;
    _bAuthorized = false;
    _tcpClientPOST->Close();
    Utility::ShowMessageAsync(XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
}

Task<bool> OutgoingAudio::Talk::InitiateTransmitConnectionAsync(std::optional<QByteArray> answer) {
    using enum ErrorKind;
    try {
        const QByteArray head = _authentication ? _request.Head(answer, *_authentication) : _request.Head(answer);
        const bool bConnected = co_await Utility::RepeatTryActionAsync(
            [this] { return ConnectAsync(); },
            {.sStatementName = "_tcpClientPOST.ConnectAsync",
             .atExcludedExceptions = {Refused, Reset, Unreachable, HostNotFound, TimedOut, Denied, Cancelled},
             .sCaller = "InitiateTransmitConnectionAsync"});
        if (!bConnected || _ended.IsCancelled()) co_return false;
        _tcpClientPOST->Write(head);
        co_return true;
    } catch (const PlainBasicRefused& ex) {
        Utility::ShowMessageAsync(ex.Message());
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from InitiateTransmitConnection():", ex);
    }
    co_return false;
}

Task<> OutgoingAudio::Talk::ConnectAsync() {
    _ended.ThrowIfCancelled();
    _tcpClientPOST = std::make_unique<TcpConnection>(_ended);
    const bool bTls = _request.uri.scheme() == "https";
    co_await _tcpClientPOST->ConnectAsync(
        _request.uri.host(), static_cast<quint16>(_request.uri.port(bTls ? 443 : 80)), Scaled(kConnectTime),
        bTls ? TcpConnection::Security::Tls : TcpConnection::Security::None, QAbstractSocket::IPv4Protocol);
}

Task<QByteArray> OutgoingAudio::Talk::ReadAnswerAsync() {
    const QDeadlineTimer deadline(kAnswerTime);
    QByteArray answer;
    try {
        // A camera may keep the connection open, as the request asks, or say nothing at all.
        while (!answer.contains("\r\n\r\n") && answer.size() < kMostAnswerBytes) {
            const QByteArray more = co_await _tcpClientPOST->ReadAsync(deadline);
            if (more.isEmpty()) break;
            answer += more;
        }
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from reading outgoing audio response:", ex);
    }
    co_return answer;
}

void OutgoingAudio::Talk::AudioStream_DataReading(const QByteArray& abPCM) {
    queueSpeechData.push_back(abPCM);
    if (queueSpeechData.size() > kMostQueuedChunks) queueSpeechData.pop_front();
    SendQueued();
    if (_audioDataSentCallback) _audioDataSentCallback(LevelOf(abPCM));
}

void OutgoingAudio::Talk::SendQueued() {
    if (!_bAuthorized || !_tcpClientPOST->IsConnected()) return;
    while (!queueSpeechData.empty() && _tcpClientPOST->UnsentBytes() < kMostUnsentBytes) {
        _tcpClientPOST->Write(_request.Body(queueSpeechData.front()));
        queueSpeechData.pop_front();
    }
}

void OutgoingAudio::Talk::End() {
    Guarded("Exception in DisposeAsync():", [this] {
        _bAuthorized = false;
        _ended.Cancel();
        _mc.reset();
        if (_tcpClientPOST) _tcpClientPOST->Close();
    });
}

OutgoingAudio::OutgoingAudio(const QString& sUriAudioOutput, const QString& sMake, const QString& sUserName,
                             const QString& sPassword, AudioDataSentCallback callback, bool bSecureOrigin)
    : _talk(std::make_shared<Talk>(
          TalkRequest{QUrl(sUriAudioOutput.trimmed()), sMake, sUserName, sPassword, bSecureOrigin},
          std::move(callback))) {
    RunCommand(_talk->StartTalkAsync(), "Exception from StartTalkAsync().");
}

OutgoingAudio::~OutgoingAudio() {
    _talk->End();
}

Task<> OutgoingAudio::DisposeAsync() {
    _talk->End();
    co_return;
}
