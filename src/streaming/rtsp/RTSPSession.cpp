#include "streaming/rtsp/RTSPSession.h"

#include <QRegularExpression>
#include <QUuid>

#include "core/Log.h"
#include "core/Reports.h"
#include "platform/Async.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/MediaDescription.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPResponse.h"
#include "streaming/rtsp/SDPText.h"

namespace {

using Layer = RTSPAuthenticator::Layer;

constexpr auto kDefaultSessionTimeout = 15s;
constexpr auto kKeepAliveMargin = 5s;
/// The part of the keep-alive interval over which the sessions of an account are spread.
constexpr double kKeepAliveSpread = 0.9;
/// PLAY does not wait for the answer to the audio SETUP, so that a camera that ignores it still gives video.
constexpr auto kAudioSetupPause = 200ms;
/// How often a request that waits for its turn to carry the credentials asks again.
constexpr auto kTurnPoll = 50ms;
/// Requests kept for sending again; a camera that answers none of them is asked no more of them.
constexpr std::size_t kUnansweredMax = 32;

constexpr auto kUserAgent = "User-Agent:TRV";
constexpr auto kBlocksize = "Blocksize:3000";

QString Lines(const QStringList& lines) {
    return lines.join("\r\n") + "\r\n";
}

/// Some cameras send their description without a Content-Type, or with a wrong one; its first line tells it.
bool IsDescription(const RTSPResponse& response) {
    return QStringView(response.sBody).trimmed().startsWith(u"v=0");
}

std::chrono::milliseconds KeepAliveInterval(std::chrono::seconds timeout) {
    return std::max<std::chrono::milliseconds>(timeout - kKeepAliveMargin, timeout.count() * 500ms);
}

/// How long a keep-alive may wait for its turn: the camera ends the session a margin after it is due, and it has to
/// arrive before that, whatever else of the account is on the wire. Until then, a slow camera's refusal of the
/// keep-alives on the wire may come, which holds back the others.
std::chrono::milliseconds KeepAliveWaitMax(std::chrono::seconds timeout) {
    const std::chrono::milliseconds margin = timeout - KeepAliveInterval(timeout);
    return std::max<std::chrono::milliseconds>(margin / 2, margin - 1s);
}

}  // namespace

RTSPSession::RTSPSession(RTSPOptions& options, RTSPAuthenticator& authenticator, DecoderLog& log, Listener& listener)
    : _options(options),
      _authenticator(authenticator),
      _log(log),
      _listener(listener),
      _sessionTimeout(kDefaultSessionTimeout) {
    _playTimer.setSingleShot(true);
    _playTimer.setTimerType(Qt::PreciseTimer);
    _playTimer.callOnTimeout([this] { Guarded([&] { Play(); }); });
    _turnTimer.setSingleShot(true);
    _turnTimer.callOnTimeout([this] { Guarded([&] { Flush(); }); });
}

void RTSPSession::OpenTunnel() {
    _sguidRTSPxsessioncookie = QUuid::createUuid().toString(QUuid::Id128);
    const auto sHead = Lines({
        "GET " + _options.sVideoStreamPath + " HTTP/1.0",
        "x-sessioncookie: " + _sguidRTSPxsessioncookie,
        "Pragma: no-cache",
        "Cache-Control: no-cache",
        "Accept: application/x-rtsp-tunnelled",
        kUserAgent,
    });
    Send({Layer::HTTP, "GET", _options.sVideoStreamPath, std::nullopt, [this, sHead](const QString& sAuthorization) {
              _listener.WriteGetLeg((sHead + sAuthorization + "\r\n").toUtf8());
          }});
}

void RTSPSession::TunnelOpened() {
    _authenticator.TunnelOpened();
}

QByteArray RTSPSession::GetHTTPPostRequest() {
    const auto sHead = Lines({
        "POST " + _options.sVideoStreamPath + " HTTP/1.0",
        "CSeq: " + QString::number(_icSeq++),
        kUserAgent,
        "x-sessioncookie: " + _sguidRTSPxsessioncookie,
        "Content-Type: application/x-rtsp-tunnelled",
        "Pragma: no-cache",
        "Cache-Control: no-cache",
        "Content-Length: 32767",
        "Expires: Thurs, 08 Sept 1994 16:00:00 GMT",
    });
    return (sHead + _authenticator.AuthorizationLine(Layer::HTTP, "POST", _options.sVideoStreamPath).sLine + "\r\n")
        .toUtf8();
}

void RTSPSession::Start() {
    _log.ShowStatus("Requesting media stream information....");
    Describe(false);
}

void RTSPSession::KeepAlive(TimePoint now) {
    // A keep-alive that waits for its turn keeps the session as well as a second one would.
    if (_bRefused || _sSession.isEmpty() || now - _dtSessionRefresh <= KeepAliveInterval(_sessionTimeout) ||
        !_outbox.empty()) {
        return;
    }
    _dtSessionRefresh = now;
    SendRTSPCommand("OPTIONS", _options.Address(), {SessionHeader()});
}

void RTSPSession::Leave() {
    _playTimer.stop();
    _turnTimer.stop();
    _outbox.clear();
}

std::optional<std::int64_t> RTSPSession::Teardown() {
    Leave();
    _unanswered.clear();
    if (_sSession.isEmpty()) return std::nullopt;
    _iTeardownSeq = SendRTSPCommand("TEARDOWN", _sPlayPath, {SessionHeader()});
    _sSession.clear();
    return _iTeardownSeq;
}

void RTSPSession::ProcessRTSPResponse(const RTSPResponse& response) {
    Heard(response);
    try {
        Classify(response);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData) {
            PCLUtility::AddLogEx(ex);
            return;
        }
        Utility::LogMessageJsonExAsynch(
            "Exception in ProcessRTSPResponse().  " + NL + "sResponse: " + NL + response.Text(), ex);
        _log.ShowStatus("Error in parsing RTSP response:" + MessageOf(ex));
    }
}

std::optional<std::int64_t> RTSPSession::AnsweredAfterTeardown(const RTSPResponse& response) {
    Heard(response);
    // A SETUP that went as its view was left may have made a session, which the TEARDOWN that follows ends.
    if (response.iStatus == 200 && response.Header(u"Transport") && _sSession.isEmpty() && _iTeardownSeq < 0) {
        _sSession = response.Header(u"Session").value_or(QString()).section(';', 0, 0).trimmed();
    }
    const auto challenged = _authenticator.AnsweredAfterTeardown(response);
    const auto iCSeq = response.NumberHeader(u"CSeq");
    if (challenged != RTSPAuthenticator::Challenged::Renewed || !iCSeq || *iCSeq != _iTeardownSeq ||
        std::exchange(_bTornDownAgain, true)) {
        return std::nullopt;
    }
    SendAgain(*iCSeq);
    return _iTeardownSeq;
}

void RTSPSession::Heard(const RTSPResponse& response) {
    _bChallengedLast = response.iStatus == 401;
    _writtenSinceChallenge.clear();
}

void RTSPSession::LeftUnread() {
    if (!_bChallengedLast) return;
    for (const auto iCSeq : std::exchange(_writtenSinceChallenge, {})) _authenticator.NotSent(iCSeq);
}

void RTSPSession::Classify(const RTSPResponse& response) {
    if (response.bHTTP) {
        if (response.iStatus == 401) OnUnauthorized(response);
        return;
    }
    const bool bOK = response.iStatus == 200;
    auto iCSeq = response.NumberHeader(u"CSeq");
    // Some cameras leave the CSeq out of an error answer, such as a 404 for a path without a stream. Answers come in
    // the order of the requests, so while only one waits for its answer, this is that one's.
    if (!iCSeq && response.iStatus >= 400 && response.iStatus != 401 && _unanswered.size() == 1) {
        iCSeq = static_cast<int>(_unanswered.begin()->first);
    }
    const auto sContentType = response.Header(u"Content-Type").value_or(QString());
    const bool bDescribed =
        bOK && (sContentType.startsWith("application/sdp", Qt::CaseInsensitive) || IsDescription(response));
    if (response.iStatus != 401) {
        _authenticator.Answered(iCSeq, response.iStatus, bDescribed);
        if (iCSeq) _unanswered.erase(*iCSeq);
        if (iCSeq && *iCSeq == _iSettleSeq) return Settled(bDescribed);
    }
    if (bOK && response.Header(u"Public")) {
        OnOptionsAnswer(response);
    } else if (response.iStatus == 401) {
        OnUnauthorized(response);
    } else if (response.iStatus == 551) {
        if (!std::exchange(_bRepeatedAfter551, true)) Describe(true);
    } else if (response.iStatus == 400 && iCSeq == 0 && !_options.RemoveAlphabetsInURL) {
        // Some cameras cannot parse a request whose address holds a host name.
        _options.RemoveAlphabetsInURL = true;
        _listener.OnRestartNeeded();
    } else if (response.iStatus >= 400 && iCSeq &&
               (*iCSeq == _iDescribeSeq || *iCSeq == _iVideoSetupSeq || *iCSeq == _iAudioSetupSeq ||
                *iCSeq == _iPlaySeq)) {
        // A path without a stream, say: the next connection would be answered the same.
        Refuse(response.sHead.section("\r\n", 0, 0).section(' ', 1), *iCSeq);
    } else if (bDescribed) {
        OnDescription(response);
    } else if (response.Header(u"Transport") && response.Header(u"Session")) {
        OnSetupAnswer(response);
    } else if (bOK && iCSeq == _icSeq - 1) {
        _log.ShowStatus("Media streaming has started.");
    }
}

void RTSPSession::OnOptionsAnswer(const RTSPResponse& response) {
    if (!response.sHead.contains("DESCRIBE")) {
        _log.AddLog("DESCRIBE is not a part of OPTIONS");
    } else if (!_bRefused && response.sHead.contains("GET_PARAMETER")) {
        SendRTSPCommand("GET_PARAMETER", _options.Address(), {SessionHeader()});
    }
}

void RTSPSession::OnUnauthorized(const RTSPResponse& response) {
    using Challenged = RTSPAuthenticator::Challenged;
    const auto challenged = _authenticator.HandleAuthorizationResponse(response);
    const auto iCSeq = response.NumberHeader(u"CSeq");
    // Once the stream has said refused, nothing more goes with the credentials, whatever a later 401 asks.
    if (_bRefused) return;
    if (iCSeq && *iCSeq == _iSettleSeq && challenged != Challenged::Refused && challenged != Challenged::Unanswerable) {
        // The DESCRIBE that settles a refused request met a nonce renewed meanwhile: it goes again on the new one,
        // still alone.
        _unanswered.erase(*iCSeq);
        _iSettleSeq = -1;
        _iSettleSeq = SendRTSPCommand("DESCRIBE", _options.Address(), {"Accept: application/sdp"}, true);
        return;
    }
    if (challenged == Challenged::Renewed && iCSeq && _sMethodLast != "DESCRIBE") return SendAgain(*iCSeq);
    if (iCSeq) _unanswered.erase(*iCSeq);
    if (challenged == Challenged::Settle) {
        // One DESCRIBE, alone, tells whether the camera refused the request or the password; what else is asked
        // meanwhile waits for its answer.
        if (_iSettleSeq >= 0) return;
        _iSettledSeq = iCSeq.value_or(-1);
        _sSettledStatus = response.sHead.section("\r\n", 0, 0).section(' ', 1).trimmed();
        _iSettleSeq = SendRTSPCommand("DESCRIBE", _options.Address(), {"Accept: application/sdp"}, true);
        return;
    }
    if (challenged == Challenged::Refused) {
        // Said once, at once: sent again, the same credentials would only be refused again.
        Leave();
        _bRefused = true;
        _authenticator.HoldBack(response.bHTTP ? Layer::HTTP : Layer::RTSP, LogInRefusals::Hold::Refused);
        return _listener.OnAuthenticationFailed();
    }
    // Other requests are not repeated; the next one answers the new challenge.
    if (!response.bHTTP && _sMethodLast != "DESCRIBE") return;

    if (challenged == Challenged::Unanswerable) {
        // A camera that asks for what cannot be given would ask every further connection the same.
        _outbox.clear();
        _listener.OnRefused(_log.LastStatus());
    } else if (response.bHTTP) {
        _listener.OnChallengedOverHTTP();
    } else {
        Describe(true);
    }
}

void RTSPSession::OnDescription(const RTSPResponse& response) {
    _log.ShowStatus("Media description data have been received.");
    _iDescribeSeq = -1;  // a camera may number its answer otherwise; a late refusal of the request is none
    const auto description = MediaDescription::Read(response, _options.Address(), _options.bMuted);
    _sPlayPath = description.sPlayPath;
    _sAudioControlURL = description.sAudioControlURL;

    _log.SetMPEG4(description.videoEncoding == VideoEncoding::MPEG4);
    for (const auto& [kind, sText] : description.remarks) {
        switch (kind) {
            case MediaDescription::Remark::Kind::Status: _log.ShowStatus(sText); break;
            case MediaDescription::Remark::Kind::Log: _log.AddLog(sText); break;
            case MediaDescription::Remark::Kind::Report: Utility::LogMessageJsonAsync(sText); break;
        }
    }
    _listener.OnDescribed(description);
    // Nothing but the description stands in the way, and the next connection would get the same one.
    if (description.sVideoControlURL.isEmpty()) return _listener.OnRefused(description.sVideoFailureInformation);

    _log.AddLog("sVideoControlURL: " + description.sVideoControlURL);
    if (const auto iCSeq = response.NumberHeader(u"CSeq")) _icSeq = std::int64_t{*iCSeq} + 1;
    _iVideoSetupSeq = _icSeq;
    QStringList headers{TransportHeader(PackeType::VideoRTP, PackeType::VideoRTPCP)};
    if (!IsUDP()) headers << kBlocksize;
    SendRTSPCommand("SETUP", description.sVideoControlURL, headers);
    _log.ShowStatus("Requesting video streaming setup...");
}

void RTSPSession::OnSetupAnswer(const RTSPResponse& response) {
    const auto iCSeq = response.NumberHeader(u"CSeq");
    if (!iCSeq) throw Error(ErrorKind::Other, "No session in SETUP response");
    if (!ReadGrantedPair(response.Header(u"Transport").value(), *iCSeq) || *iCSeq != _iVideoSetupSeq) return;

    const auto sSession = response.Header(u"Session").value();
    if (sSession.isEmpty()) return;
    ReadSessionHeader(sSession);
    if (_sAudioControlURL.isEmpty()) {
        Play();
    } else {
        SetUpAudio();
    }
}

void RTSPSession::Settled(bool bAccepted) {
    _iSettleSeq = -1;
    _sMethodLast.clear();  // what the camera answers from now on is not of that DESCRIBE
    const auto iRefused = std::exchange(_iSettledSeq, -1);
    // Taken, the credentials are right: the camera refused the request itself, such as the SETUP of a track that the
    // account may not have. A keep-alive so refused still kept the session.
    if (iRefused == _iVideoSetupSeq || iRefused == _iAudioSetupSeq || iRefused == _iPlaySeq) {
        Refuse(_sSettledStatus, iRefused);
    }
    if (!bAccepted) _log.AddLog("The camera neither took nor refused the credentials on a DESCRIBE of its session.");
    Flush();
}

void RTSPSession::Refuse(const QString& sStatusLine, std::int64_t iCSeq) {
    constexpr qsizetype kReasonMax = 100;
    const auto sStatus = sStatusLine.left(kReasonMax).trimmed();
    const QString sRequest = iCSeq == _iPlaySeq ? "PLAY" : iCSeq == _iDescribeSeq ? "DESCRIBE" : "SETUP";
    const QString sReason = "The device refused " + sRequest + ": " + sStatus;
    if (iCSeq == _iAudioSetupSeq) {
        // PLAY follows regardless, and many cameras that will not send their sound still send video.
        return _log.ShowStatus(sReason + ". The stream goes on without sound.");
    }
    _playTimer.stop();
    _listener.OnRefused(sReason);
}

bool RTSPSession::ReadGrantedPair(const QString& sTransport, int iCSeq) {
    const auto sPair = GetSDPParam(IsUDP() ? "server_port" : "interleaved", sTransport);
    if (sPair.isEmpty()) return false;
    const auto pair = sPair.split('-');
    if (pair.size() != 2) {
        _log.AddLog("ProcessData() in response to SETUP, interleaved = " + sPair);
        return false;
    }
    const int iRTP = ParseSDPNumber(pair[0]);
    const int iRTCP = ParseSDPNumber(pair[1]);

    const bool bVideo = iCSeq == _iVideoSetupSeq;
    if (!bVideo && iCSeq != _iAudioSetupSeq) {
        const QString sIssue =
            "This device has a compatibility issue.  CSeq of SETUP response does not have a corresponding value.";
        _log.ShowStatus(sIssue);
        _log.AddLog(sIssue + QString("  iVideoSetupSeq: %1,  iAudioSetupSeq: %2, iCSeqRespone: %3")
                                 .arg(_iVideoSetupSeq)
                                 .arg(_iAudioSetupSeq)
                                 .arg(iCSeq));
        return false;
    }

    if (IsUDP()) {
        _listener.OnSource(GetSDPParam("source", sTransport).trimmed());
    } else {
        _listener.OnChannel(bVideo ? PackeType::VideoRTP : PackeType::AudioRTP, iRTP);
        _listener.OnChannel(bVideo ? PackeType::VideoRTPCP : PackeType::AudioRTPCP, iRTCP);
    }
    return true;
}

void RTSPSession::ReadSessionHeader(const QString& sValue) {
    _sSession = sValue.section(';', 0, 0).trimmed();

    if (const auto sTimeout = GetSDPParam("timeout", sValue).trimmed(); !sTimeout.isEmpty()) {
        bool bOk = false;
        const std::chrono::seconds timeout(sTimeout.toInt(&bOk));
        if (bOk) {
            _sessionTimeout = timeout < 1s ? kDefaultSessionTimeout : timeout;
        } else {
            Utility::LogMessageJsonAsync("Exception in parsing a session timeout value: " + sTimeout);
        }
    }
    // The first keep-alive comes sooner by the session's phase; then each comes a whole interval after the last.
    const auto fPhase = LogInRefusals::KeepAlivePhase(_authenticator.LogInOf(Layer::RTSP));
    _dtSessionRefresh =
        std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::milliseconds>(
                                               KeepAliveInterval(_sessionTimeout) * kKeepAliveSpread * fPhase);
}

void RTSPSession::Describe(bool bRepeat) {
    QStringList headers{"Accept: application/sdp", "Bandwidth: 512000"};
    if (bRepeat) headers << "Accept-Language: en-US";
    _iDescribeSeq = SendRTSPCommand("DESCRIBE", _options.Address(), headers);
}

QString RTSPSession::TransportHeader(PackeType rtp, PackeType rtcp) const {
    if (IsUDP()) {
        return "Transport: RTP/AVP;unicast;client_port=" + _listener.LocalPort(rtp) + '-' + _listener.LocalPort(rtcp);
    }
    return QString("Transport: RTP/AVP/TCP;unicast;interleaved=") + (rtp == PackeType::VideoRTP ? "0-1" : "2-3");
}

void RTSPSession::SetUpAudio() {
    _iAudioSetupSeq = _icSeq;
    _log.ShowStatus("Requesting audio streaming setup...");
    _log.AddLog("sAudioControlURL: " + _sAudioControlURL);
    SendRTSPCommand("SETUP", _sAudioControlURL,
                    {TransportHeader(PackeType::AudioRTP, PackeType::AudioRTPCP), kBlocksize, SessionHeader()});
    _playTimer.start(kAudioSetupPause);
}

void RTSPSession::Play() {
    _log.ShowStatus("Streaming setup has been completed");
    _log.ShowStatus("Requesting media play...");
    _sPlayPath.replace("http://", "rtsp://");  // as some cameras call their base behind the tunnel
    _iPlaySeq = _icSeq;
    SendRTSPCommand("PLAY", _sPlayPath, {"Range: npt=0.000000-", "x-prebuffer: maxtime=2.000000", SessionHeader()});
}

void RTSPSession::SendAgain(std::int64_t iCSeq) {
    const auto request = _unanswered.extract(iCSeq);
    if (request.empty()) return;
    const auto& [sMethod, sAddress, headers] = request.mapped();
    const auto iAgain = SendRTSPCommand(sMethod, sAddress, headers);
    for (auto* iSeq : {&_iVideoSetupSeq, &_iAudioSetupSeq, &_iPlaySeq, &_iTeardownSeq}) {
        if (*iSeq == iCSeq) *iSeq = iAgain;
    }
}

std::int64_t RTSPSession::SendRTSPCommand(const QString& sMethod, const QString& sAddress, const QStringList& headers,
                                          bool bFirst) {
    _log.LogRTSPCommunication("Sending RTSP command: " + sMethod + "...");

    static const QRegularExpression letter("[A-Za-z]");
    auto sTarget = sAddress;
    if (const auto sHost = _options.StreamingUri.host(QUrl::FullyEncoded);
        _options.RemoveAlphabetsInURL && sHost.contains(letter)) {
        const QString sWritten = sHost.contains(':') ? '[' + sHost + ']' : sHost;
        sTarget.replace("//" + sWritten, "//123.123.123.123", Qt::CaseInsensitive);
    }
    const auto iCSeq = _icSeq++;
    const QStringList start{sMethod + ' ' + sTarget + " RTSP/1.0", "CSeq: " + QString::number(iCSeq)};
    const auto sCommand = Lines(start + headers) + kUserAgent + "\r\n";
    _sMethodLast = sMethod;
    if (_unanswered.size() >= kUnansweredMax) _unanswered.erase(_unanswered.begin());
    _unanswered[iCSeq] = {sMethod, sAddress, headers};

    const auto write = [this, sMethod, iCSeq, sCommand](const QString& sAuthorization) {
        const auto request = (sCommand + sAuthorization + "\r\n").toUtf8();
        if (!_listener.Write(_options.transportProtocol == TransportProtocol::HTTP ? request.toBase64() : request)) {
            return _authenticator.NotSent(iCSeq);
        }
        if (_bChallengedLast && _writtenSinceChallenge.size() < kUnansweredMax) _writtenSinceChallenge.push_back(iCSeq);
        _log.LogRTSPCommunication(QString("Finished sending RTSP command: %1, icSeq: %2").arg(sMethod).arg(_icSeq));
    };
    Send({Layer::RTSP, sMethod, sTarget, iCSeq, write}, bFirst);
    return iCSeq;
}

void RTSPSession::Send(Outgoing request, bool bFirst) {
    if (bFirst) {
        _outbox.push_front(std::move(request));
        _turnTimer.stop();
        return Flush();
    }
    _outbox.push_back(std::move(request));
    if (_outbox.size() == 1) Flush();
}

void RTSPSession::Flush() {
    using LogInRefusals::Hold;
    using LogInRefusals::Turn;
    while (!_outbox.empty()) {
        Outgoing& next = _outbox.front();
        // Nothing goes beside the DESCRIBE that settles whether a request or the password was refused.
        if (_iSettleSeq >= 0 && next.iCSeq != _iSettleSeq) return;
        const auto now = std::chrono::steady_clock::now();
        const bool bOverdue = next.waitingSince && now - *next.waitingSince >= KeepAliveWaitMax(_sessionTimeout);
        const auto authorization =
            _authenticator.AuthorizationLine(next.layer, next.sMethod, next.sTarget, next.iCSeq, bOverdue);
        // The session ends whatever the count says; held back, its TEARDOWN goes without the credentials.
        const bool bHeldBack = authorization.turn == Turn::HeldBack && next.sMethod != "TEARDOWN";
        // Other log-ins to the account are under way, and the count hears at once when one ends; one held back just
        // now may be let go again.
        if (authorization.turn == Turn::Wait || (bHeldBack && authorization.hold == Hold::None)) {
            if (!next.waitingSince) next.waitingSince = now;
            _turnTimer.start(kTurnPoll);
            return;
        }
        if (bHeldBack) {
            if (RTSPAuthenticator::IsKeepAlive(next.sMethod) && authorization.hold != Hold::Refused) {
                // Log-ins elsewhere that got no verdict end no stream that plays: the next keep-alive asks again.
                _log.AddLog("A keep-alive was held back: " + next.sMethod);
                _unanswered.erase(next.iCSeq.value_or(-1));
                _outbox.pop_front();
                continue;
            }
            const Layer layer = next.layer;
            _outbox.clear();
            _authenticator.HoldBack(layer, authorization.hold);
            _bRefused = true;
            if (authorization.hold == Hold::Unanswered) return _listener.OnNoAnswer();
            return _listener.OnAuthenticationFailed();
        }
        // The camera counts the session from the keep-alive's arrival: the next is due an interval after it went.
        if (next.waitingSince && RTSPAuthenticator::IsKeepAlive(next.sMethod)) _dtSessionRefresh = now;
        const auto write = next.write;
        _outbox.pop_front();
        write(authorization.sLine);
    }
}
