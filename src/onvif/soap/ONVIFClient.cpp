#include "onvif/soap/ONVIFClient.h"

#include <QSet>
#include <map>
#include <mutex>

#include "core/Masking.h"
#include "core/Reports.h"
#include "onvif/schema/Namespaces.h"
#include "onvif/schema/XmlParser.h"
#include "onvif/soap/SoapAnswer.h"
#include "onvif/soap/SoapEnvelope.h"
#include "platform/Async.h"
#include "platform/Http.h"
#include "platform/LogInRefusals.h"

namespace onvif {
namespace {

/// What anyone may call, so that an answer to it says nothing of the credentials that the request carried.
bool NeedsCredentials(QLatin1String sOperation) {
    static constexpr QLatin1String kOpen[] = {
        QLatin1String("GetSystemDateAndTime"),   QLatin1String("GetCapabilities"), QLatin1String("GetServices"),
        QLatin1String("GetServiceCapabilities"), QLatin1String("GetWsdlUrl"),      QLatin1String("GetHostname"),
        QLatin1String("GetEndpointReference"),
    };
    return std::ranges::find(kOpen, sOperation) == std::end(kOpen);
}

constexpr QLatin1String kGetDeviceInformation("GetDeviceInformation");
/// How often a question about the credentials looks for room in the count.
constexpr std::chrono::milliseconds kRoomPoll{50};

/// The operations that a device has refused an account the right to, in this run, by the log-in at its service and
/// the operation. They are not asked again with those credentials: each refusal is one more failed log-in in the
/// camera's log, and the tiles would ask every few seconds.
class MissingRights {
public:
    void Note(const QString& sKey) {
        const std::lock_guard lock(_mutex);
        _keys.insert(sKey);
    }
    bool Has(const QString& sKey) const {
        const std::lock_guard lock(_mutex);
        return _keys.contains(sKey);
    }

private:
    mutable std::mutex _mutex;
    QSet<QString> _keys;
};

MissingRights& Lacking() {
    static MissingRights lacking;
    return lacking;
}

QString RightOf(const LogInRefusals::LogIn& login, QLatin1String sNameSpace, QLatin1String sOperation) {
    return QString::fromLatin1(login.account) + ' ' + login.sService + ' ' + sNameSpace + ' ' + sOperation;
}

/// Every kind that the HTTP client names is the doing of the network, the address or the device.
void NoteTransportFailure(const QString& sReport, const std::exception& ex) {
    if (KindOf(ex) == ErrorKind::Other)
        Utility::LogMessageJsonExAsynch(sReport, ex);
    else
        PCLUtility::AddLogEx(ex);
}

/// The answer whatever its status, since a SOAP fault comes with 400 or 500. Nothing when none arrived; `bTimedOut`
/// then tells whether the time ran out.
Task<std::optional<HttpResponse>> PostAsync(QString sAddress, QString sAction, QByteArray envelope, bool* bTimedOut) {
    const HttpRequest request{
        .url = QUrl(sAddress),
        .method = "POST",
        .headers = {{"SOAPAction", sAction.toUtf8()}, {"Content-Type", "application/soap+xml; charset=utf-8"}},
        .body = std::move(envelope),
        .timeout = Scaled(ONVIFClient::kTimeout),
        .maxBodySize = ONVIFClient::kMaxAnswerBytes,
    };
    const QDeadlineTimer deadline(request.timeout);
    std::shared_ptr<HttpBodyStream> stream;
    try {
        stream = co_await Http::OpenAsync(request);
        QByteArray body = co_await stream->ReadToEndAsync(std::chrono::milliseconds(deadline.remainingTime()));
        co_return HttpResponse{stream->Head(), std::move(body)};
    } catch (const std::exception& ex) {
        *bTimedOut = KindOf(ex) == ErrorKind::TimedOut;
        NoteTransportFailure(stream ? "Exception from await hrm.Content.ReadAsStringAsync():"
                                    : "Exception from  await hc.PostAsync(_sServiceAddress, httpContent).",
                             ex);
    }
    co_return std::nullopt;
}

/// The beginning of an answer, masked, for the debugging log. A whole answer may be megabytes that nobody reads.
QString LoggedHead(const QString& sResponse) {
    if (sResponse.size() <= kMaxLoggedCharacters) return sResponse;
    // Masked with some text to spare, so that a secret is not cut off where its pattern would see it.
    constexpr qsizetype kSpare = 1024;
    return PCLUtility::MaskSecrets(sResponse.left(kMaxLoggedCharacters + kSpare)).left(kMaxLoggedCharacters) + NL +
           QString("(%1 more characters)").arg(sResponse.size() - kMaxLoggedCharacters);
}

/// What a worker made of an answer. `result` is filled there too, and nothing else touches it until then.
struct Reading {
    bool bEmpty = false;
    bool bRead = false;
    Verdict verdict = Verdict::None;
    Trouble trouble;
    std::exception_ptr unexpected;
    QString sQuoted;  ///< The answer's beginning, to go with `unexpected`.
};

Reading Read(HttpResponse response, const Operation& operation, MutableRef result) {
    Reading reading;
    QString sResponse = response.Text();
    response.body.clear();  // an answer may be large
    if (QStringView(sResponse).trimmed().isEmpty()) {
        reading.bEmpty = true;
        return reading;
    }
    PCLUtility::AddLog(LoggedHead(sResponse));
    reading.sQuoted = sResponse.left(kMaxQuotedCharacters);
    try {
        reading.bRead = ReadAnswer(std::move(sResponse), operation, result, reading.trouble, &reading.verdict);
    } catch (...) {
        reading.unexpected = std::current_exception();
    }
    return reading;
}

/// What one GetDeviceInformation with the same credentials makes of a NotAuthorized to another operation. Every user
/// level may call that operation under the default access policy, so an answer shows the password to be right.
enum class Settled {
    LacksRight,  ///< answered: the account lacks the right to the operation that was refused
    Refused,     ///< refused too: the password is wrong
    Unanswered,  ///< the device answers the question with neither: the NotAuthorized stands as a refusal
    Unknown,     ///< no answer for now, or a server's failure: nothing counts
};

/// A question under way about the credentials at one service, and the refused requests that wait for its answer,
/// each keeping its place in the count until then, so that requests refused together ask once.
struct Question {
    Completion<Settled> answer;
    int iWaiting = 0;
};

using QuestionKey = std::pair<QByteArray, QString>;

struct Questions {
    std::mutex mutex;
    std::map<QuestionKey, Question> underWay;

    static Questions& Instance() {
        static Questions questions;
        return questions;
    }
    /// The answer to wait for, and whether this caller is to ask.
    std::pair<Completion<Settled>, bool> Join(const QuestionKey& key) {
        const std::lock_guard lock(mutex);
        const auto [it, bNew] = underWay.try_emplace(key);
        ++it->second.iWaiting;
        return {it->second.answer, bNew};
    }
    int Waiting(const QuestionKey& key) {
        const std::lock_guard lock(mutex);
        const auto it = underWay.find(key);
        return it != underWay.end() ? it->second.iWaiting : 0;
    }
    /// A later refusal asks anew.
    void End(const QuestionKey& key) {
        const std::lock_guard lock(mutex);
        underWay.erase(key);
    }
};

/// Where the question about the credentials that `sServiceAddress` refused goes: the device service that the client
/// was given for its device. A client made without one guesses the standard path on the refusing service's host and
/// port, which misses a device whose services sit at other ports or paths.
QString DeviceServiceOf(QLatin1String sNameSpace, const QString& sServiceAddress, const QString& sDeviceService) {
    if (sNameSpace == ns::tds) return sServiceAddress;
    if (!sDeviceService.isEmpty()) return sDeviceService;
    QUrl url(sServiceAddress);
    url.setPath("/onvif/device_service");
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

/// Sends GetDeviceInformation with the credentials, in the place that the refused request kept for it, else once
/// there is room for it in the count. Where there is none and the refusals and the requests that wait would already
/// make `kMax`, asking would pass them should the password be wrong: those requests then stand refused.
Task<Settled> AskAsync(QString sAddress, QString sUserName, QString sPassword,
                       std::chrono::milliseconds tsDeviceUTCDiff, QuestionKey key, LogInRefusals::Attempt room) {
    const LogInRefusals::LogIn login = LogInRefusals::LogInOf(QUrl(sAddress), sUserName, sPassword);
    const std::chrono::milliseconds timeout = Scaled(ONVIFClient::kTimeout);
    LogInRefusals::Attempt attempt = std::move(room);
    while (!attempt.IsValid()) {
        attempt = LogInRefusals::Attempt::Begin(login, timeout);
        if (attempt.IsValid()) break;
        if (attempt.Answer() == LogInRefusals::Turn::HeldBack) co_return Settled::Refused;
        // The requests that wait for the answer may be what fills the room; they would not make way.
        if (LogInRefusals::RefusedOf(login.account) + Questions::Instance().Waiting(key) >= LogInRefusals::kMax)
            co_return Settled::Refused;
        co_await Delay(kRoomPoll);
    }
    const UsernameToken token{sUserName, sPassword, QDateTime::currentDateTimeUtc().addMSecs(tsDeviceUTCDiff.count())};
    QByteArray envelope = CreateSoapEnvelope(ns::tds, kGetDeviceInformation, {}, token).toUtf8();
    PCLUtility::AddLog("Sending ONVIF command GetDeviceInformation, to tell a wrong password from a missing right" +
                       NL + sAddress);
    bool bTimedOut = false;
    std::optional<HttpResponse> response =
        co_await PostAsync(sAddress, SoapAction(ns::tds, kGetDeviceInformation), std::move(envelope), &bTimedOut);
    if (!response) co_return Settled::Unknown;
    const bool bSuccess = response->IsSuccess();
    const bool bServerFailure = response->iStatus >= 500;
    const Reading reading = co_await RunOnWorker([response = std::move(*response)]() mutable {
        bool bAnswered = false;
        return Read(std::move(response), Operation{kGetDeviceInformation, {}}, MutableRef::To(bAnswered));
    });
    if (reading.verdict == Verdict::Answered && bSuccess) {
        attempt.Accepted();
        co_return Settled::LacksRight;
    }
    if (reading.verdict == Verdict::NotAuthorized) {
        attempt.Refused();
        co_return Settled::Refused;
    }
    // A device that has no device service there, or another fault, would answer every question so. Were the refusal
    // then let pass, a wrong password would go out without limit.
    if (!bServerFailure && !reading.bEmpty && reading.verdict == Verdict::None) co_return Settled::Unanswered;
    co_return Settled::Unknown;
}

/// The attempt of a request whose NotAuthorized would be settled by a question, with the place of that question,
/// taken together. Were requests to fill the room between them, the question could not go out without passing `kMax`
/// should the password be wrong, and a right that the account lacks would be taken for a refusal. Only where the
/// refusals themselves leave room for one attempt does the request go alone.
using WithRoom = std::pair<LogInRefusals::Attempt, LogInRefusals::Attempt>;

Task<WithRoom> BeginWithRoomAsync(LogInRefusals::LogIn login, LogInRefusals::LogIn question,
                                  std::chrono::milliseconds timeout) {
    for (;;) {
        LogInRefusals::Attempt attempt = co_await LogInRefusals::Attempt::BeginAsync(login, timeout);
        if (!attempt.IsValid()) co_return WithRoom{std::move(attempt), LogInRefusals::Attempt{}};
        LogInRefusals::Attempt room = LogInRefusals::Attempt::Begin(question, timeout);
        if (room.IsValid() || room.Answer() == LogInRefusals::Turn::HeldBack ||
            LogInRefusals::RefusedOf(login.account) >= LogInRefusals::kMax - 1)
            co_return WithRoom{std::move(attempt), std::move(room)};
        // The request's place goes back until there is room for both.
        attempt = {};
        co_await Delay(kRoomPoll);
    }
}

/// What a NotAuthorized to another operation than GetDeviceInformation means, asked of the device service at
/// `sAddress`. `room` is the place kept for the question, if any.
Task<Settled> SettleAsync(QString sAddress, QString sUserName, QString sPassword,
                          std::chrono::milliseconds tsDeviceUTCDiff, LogInRefusals::Attempt room) {
    const LogInRefusals::LogIn login = LogInRefusals::LogInOf(QUrl(sAddress), sUserName, sPassword);
    const QuestionKey key{login.account, login.sService};
    const auto [answer, bAsk] = Questions::Instance().Join(key);
    if (bAsk) {
        Settled settled = Settled::Unknown;
        try {
            settled = co_await AskAsync(sAddress, sUserName, sPassword, tsDeviceUTCDiff, key, std::move(room));
        } catch (const std::exception& ex) {
            PCLUtility::AddLogEx(ex);
        }
        Questions::Instance().End(key);
        answer.Set(settled);
    }
    room = {};  // one question is asked for all
    co_return co_await answer.WaitAsync();
}

}  // namespace

struct ONVIFClient::State {
    QLatin1String sNameSpace;
    QString sServiceAddress;
    QString sDeviceServiceAddress;
    QString sUserName;
    QString sPassword;
    std::chrono::milliseconds tsDeviceUTCDiff;
    QString sONVIFCallError = "";
    bool bTimedOut = false;
    bool bRefused = false;

    void LogError(const QString& sError) {
        if (sONVIFCallError.isEmpty()) sONVIFCallError = sError;
        PCLUtility::AddLog(sError);
    }

    void Note(const Trouble& trouble) {
        if (trouble.failure && !trouble.sReport.isEmpty())
            Utility::LogMessageJsonExAsynch(trouble.sReport, *trouble.failure);
        else if (trouble.failure)
            PCLUtility::AddLogEx(*trouble.failure);
        for (const QString& sError : trouble.errorTexts) LogError(sError);
    }

    void NoteUnexpected(const std::exception& ex, const QString& sMethodName, const QString& sResponse) {
        LogError("An error occurred. Please report this. Error: " + MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception from CallSOAPServiceONVIFResponse() for method " + sMethodName +
                                            "Async" + NL + "Response: " + NL + sResponse.left(kMaxQuotedCharacters),
                                        ex);
    }
};

ONVIFClient::ONVIFClient(QLatin1String sNameSpace, const QString& sServiceAddress, const QString& sUserName,
                         const QString& sPassword, const QDateTime& dtONVIFDeviceTime)
    : _state(std::make_shared<State>(
          State{sNameSpace,
                sServiceAddress,
                {},
                sUserName,
                sPassword,
                std::chrono::milliseconds(QDateTime::currentDateTimeUtc().msecsTo(dtONVIFDeviceTime))})) {}

void ONVIFClient::SetDeviceServiceAddress(const QString& sDeviceServiceAddress) {
    _state->sDeviceServiceAddress = sDeviceServiceAddress;
}

QString ONVIFClient::sONVIFCallError() const {
    return _state->sONVIFCallError;
}

bool ONVIFClient::HasTimedOut() const {
    return _state->bTimedOut;
}

bool ONVIFClient::IsRefused() const {
    return _state->bRefused;
}

ONVIFClient::Call ONVIFClient::Prepare(Operation operation, std::initializer_list<SoapParam> spList) const {
    const QString sMethodName = operation.sName;
    Call call{_state, operation};
    _state->sONVIFCallError = "";
    _state->bTimedOut = false;
    _state->bRefused = false;
    if (_state->sServiceAddress.isNull()) {
        _state->LogError("Service address is null.");
        Utility::LogMessageJsonAsync("Service address is null. sCallerName: " + sMethodName + "Async" + NL +
                                     "Method name: " + sMethodName);
        return call;
    }

    PCLUtility::AddLog("Sending ONVIF command " + sMethodName + NL + _state->sServiceAddress);
    if (operation.sResultElement == QLatin1String("GetStreamUriResponse")) PCLUtility::AddLog(operation.sResultElement);
    try {
        const UsernameToken token{_state->sUserName, _state->sPassword,
                                  QDateTime::currentDateTimeUtc().addMSecs(_state->tsDeviceUTCDiff.count())};
        call.request = CreateSoapEnvelope(_state->sNameSpace, operation.sName, spList, token).toUtf8();
    } catch (const XmlError& refused) {
        // A text that the user gave, such as the user name. A device would refuse the whole request.
        _state->LogError(refused.Message());
    } catch (const std::exception& ex) {
        _state->NoteUnexpected(ex, sMethodName, {});
    }
    return call;
}

Task<bool> ONVIFClient::ExchangeAsync(Call call, MutableRef result) {
    if (call.request.isEmpty()) co_return false;
    State& client = *call.client;
    const LogInRefusals::LogIn login =
        LogInRefusals::LogInOf(QUrl(client.sServiceAddress), client.sUserName, client.sPassword);
    const bool bOpen = call.operation.sName == QLatin1String("GetSystemDateAndTime");
    const QString sRight = RightOf(login, client.sNameSpace, call.operation.sName);
    const auto isLacking = [&] {
        if (bOpen || login.IsEmpty() || !Lacking().Has(sRight)) return false;
        PCLUtility::AddLog(
            QString("Not sending %1: the device has refused this account the right to it.").arg(call.operation.sName));
        // What the device's refusal gave.
        if (!call.operation.sResultElement.isEmpty())
            client.LogError("xeResponseParameter is null for " + call.operation.sName + "Async");
        return true;
    };
    if (isLacking()) co_return false;
    // A request that carries the credentials counts with the camera's other paths when it is refused. The clock is
    // asked without them.
    const std::chrono::milliseconds timeout = Scaled(kTimeout);
    const bool bSettled = !bOpen && !login.IsEmpty() && call.operation.sName != kGetDeviceInformation;
    const QString sQuestionAddress =
        DeviceServiceOf(client.sNameSpace, client.sServiceAddress, client.sDeviceServiceAddress);
    LogInRefusals::Attempt attempt;
    LogInRefusals::Attempt room;
    if (bOpen) {
        attempt = LogInRefusals::Attempt::Begin({}, timeout);
    } else if (bSettled) {
        std::tie(attempt, room) = co_await BeginWithRoomAsync(
            login, LogInRefusals::LogInOf(QUrl(sQuestionAddress), client.sUserName, client.sPassword), timeout);
    } else {
        attempt = co_await LogInRefusals::Attempt::BeginAsync(login, timeout);
    }
    // Another request may have found the missing right meanwhile.
    if (attempt.IsValid() && isLacking()) co_return false;
    if (!attempt.IsValid()) {
        client.bRefused = true;
        client.LogError(QString("Not sending %1: the device has refused the user name or password %2 times.")
                            .arg(call.operation.sName)
                            .arg(LogInRefusals::kMax));
        co_return false;
    }
    // Without an answer the attempt ends uncounted.
    std::optional<HttpResponse> response =
        co_await PostAsync(client.sServiceAddress, SoapAction(client.sNameSpace, call.operation.sName),
                           std::move(call.request), &client.bTimedOut);
    if (!response) co_return false;
    const bool bSuccess = response->IsSuccess();

    // Decoding, masking and parsing an answer of megabytes would hold up the window.
    const Reading reading =
        co_await RunOnWorker([response = std::move(*response), operation = call.operation, result]() mutable {
            return Read(std::move(response), operation, result);
        });
    if (reading.verdict != Verdict::NotAuthorized) room = {};
    // Only the answer to an operation that needs credentials shows that the device took them, and only a
    // NotAuthorized fault refuses them. A 401 without one asks for HTTP authentication, which SOAP requests do not
    // give; a 403, a server's failure or any other fault says nothing of the credentials.
    if (reading.verdict == Verdict::Answered && bSuccess && NeedsCredentials(call.operation.sName)) {
        attempt.Accepted();
    } else if (reading.verdict == Verdict::NotAuthorized && !login.IsEmpty()) {
        // A wrong password and a right that the account lacks give the same fault, so the device is asked which.
        const Settled settled = call.operation.sName == kGetDeviceInformation
                                    ? Settled::Refused
                                    : co_await SettleAsync(sQuestionAddress, client.sUserName, client.sPassword,
                                                           client.tsDeviceUTCDiff, std::move(room));
        if (settled == Settled::Refused || settled == Settled::Unanswered) {
            client.bRefused = true;
            attempt.Refused();
        } else if (settled == Settled::LacksRight) {
            Lacking().Note(sRight);
            PCLUtility::AddLog(QString("The device takes these credentials, so the account lacks the right to %1, "
                                       "which is not asked again.")
                                   .arg(call.operation.sName));
        }
    }
    if (reading.bEmpty) {
        PCLUtility::AddLog("Empty response.");
        co_return false;
    }
    try {
        if (reading.unexpected) std::rethrow_exception(reading.unexpected);
        client.Note(reading.trouble);
        co_return reading.bRead;
    } catch (const std::exception& ex) {
        client.NoteUnexpected(ex, call.operation.sName, reading.sQuoted);
    }
    co_return false;
}

}  // namespace onvif
