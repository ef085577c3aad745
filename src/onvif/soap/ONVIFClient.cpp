#include "onvif/soap/ONVIFClient.h"

#include <QSet>
#include <map>
#include <mutex>

#include "core/Masking.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "onvif/schema/Namespaces.h"
#include "onvif/schema/XmlParser.h"
#include "onvif/soap/SoapAnswer.h"
#include "onvif/soap/SoapEnvelope.h"
#include "platform/Async.h"
#include "platform/Http.h"
#include "platform/logins/LogInRefusals.h"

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
constexpr QLatin1String kGetProfiles("GetProfiles");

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

/// What became of a request that got no HTTP answer.
enum class Lost {
    NotSent,     ///< it never left: nobody listens, there is no route, the name does not resolve, TLS failed
    Unanswered,  ///< it went, and the device hung up or stayed silent
    Unjudged,    ///< what came back is no HTTP answer, or too large to read
};

Lost LostBy(const std::exception& ex) {
    switch (KindOf(ex)) {
        case ErrorKind::InvalidArgument:
        case ErrorKind::HostNotFound:
        case ErrorKind::Refused:
        case ErrorKind::Unreachable:
        case ErrorKind::Tls:
        case ErrorKind::Denied:
        case ErrorKind::Busy: return Lost::NotSent;
        case ErrorKind::InvalidData: return Lost::Unjudged;
        default: return Lost::Unanswered;
    }
}

/// The answer whatever its status, since a SOAP fault comes with 400 or 500, or what became of the request.
struct Posted {
    std::optional<HttpResponse> response;
    Lost lost = Lost::NotSent;
    bool bTimedOut = false;
    /// Without a response, what the HTTP client met.
    ErrorKind failure = ErrorKind::Other;
    QString sFailure;
};

Task<Posted> PostAsync(QString sAddress, QString sAction, QByteArray envelope,
                       std::chrono::milliseconds timeout = Scaled(ONVIFClient::kTimeout)) {
    const HttpRequest request{
        .url = QUrl(sAddress),
        .method = "POST",
        .headers = {{"SOAPAction", sAction.toUtf8()}, {"Content-Type", "application/soap+xml; charset=utf-8"}},
        .body = std::move(envelope),
        .timeout = timeout,
        .maxBodySize = ONVIFClient::kMaxAnswerBytes,
    };
    const QDeadlineTimer deadline(request.timeout);
    std::shared_ptr<HttpBodyStream> stream;
    Posted posted;
    try {
        stream = co_await Http::OpenAsync(request);
        QByteArray body = co_await stream->ReadToEndAsync(std::chrono::milliseconds(deadline.remainingTime()));
        posted.response = HttpResponse{stream->Head(), std::move(body)};
    } catch (const std::exception& ex) {
        posted.bTimedOut = KindOf(ex) == ErrorKind::TimedOut;
        posted.lost = stream ? Lost::Unjudged : LostBy(ex);
        posted.failure = KindOf(ex);
        posted.sFailure = MessageOf(ex);
        NoteTransportFailure(stream ? "Exception from await hrm.Content.ReadAsStringAsync():"
                                    : "Exception from  await hc.PostAsync(_sServiceAddress, httpContent).",
                             ex);
    }
    co_return posted;
}

/// What a request that got no HTTP answer met, for the user. `waited` is the time that it was given.
QString UnheardText(const Posted& posted, std::chrono::milliseconds waited) {
    switch (posted.failure) {
        case ErrorKind::Refused: return XRUtils::GetString("the_device_refused_the_connection_");
        case ErrorKind::TimedOut:
            return XRUtils::GetString("the_device_gave_no_answer_within_")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
        case ErrorKind::Reset:
        case ErrorKind::EndOfStream: return XRUtils::GetString("the_device_closed_the_connection_without_an_answer_");
        default: return XRUtils::GetString("the_device_could_not_be_reached_").arg(posted.sFailure);
    }
}

/// An HTTP status whose body is no SOAP, for the user: "The device answered 404 Not Found.", or, where the status
/// says that all is well, "The device answered 200 OK, but not in ONVIF.", as a page of its web server does.
QString StatusText(int iStatus, const QString& sReason) {
    constexpr qsizetype kReasonMax = 100;
    const QString sShown = sReason.left(kReasonMax).trimmed();
    const bool bSuccess = iStatus >= 200 && iStatus < 300;
    return XRUtils::GetString(bSuccess ? "the_device_answered_but_not_in_onvif_" : "the_device_answered_")
        .arg(sShown.isEmpty() ? QString::number(iStatus) : QString::number(iStatus) + ' ' + sShown);
}

/// Ends the attempt of a request that got no answer: credentials that went unanswered count as the count says.
void EndUnheard(LogInRefusals::Attempt& attempt, Lost lost) {
    if (lost == Lost::Unanswered)
        attempt.Unanswered();
    else
        attempt.Dropped();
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
    bool bSuccess = false;  ///< a 2xx status
    bool bSoap = false;     ///< the body is a SOAP envelope, a fault too
    int iStatus = 0;
    QString sReason;
    Verdict verdict = Verdict::None;
    Trouble trouble;
    std::exception_ptr unexpected;
    QString sQuoted;  ///< The answer's beginning, to go with `unexpected`.
};

Reading Read(HttpResponse response, const Operation& operation, MutableRef result) {
    Reading reading;
    reading.bSuccess = response.IsSuccess();
    // Some devices answer a user-name token that they refuse with a bare HTTP 401, and no fault.
    const bool bBare401 = response.iStatus == 401;
    QString sResponse = response.Text();
    response.body.clear();  // an answer may be large
    reading.iStatus = response.iStatus;
    reading.sReason = response.sReason;
    if (QStringView(sResponse).trimmed().isEmpty()) {
        reading.bEmpty = true;
        if (bBare401) reading.verdict = Verdict::NotAuthorized;
        return reading;
    }
    PCLUtility::AddLog(LoggedHead(sResponse));
    reading.sQuoted = sResponse.left(kMaxQuotedCharacters);
    try {
        reading.bRead =
            ReadAnswer(std::move(sResponse), operation, result, reading.trouble, &reading.verdict, &reading.bSoap);
    } catch (...) {
        reading.unexpected = std::current_exception();
    }
    if (bBare401 && reading.verdict == Verdict::None) reading.verdict = Verdict::NotAuthorized;
    return reading;
}

/// Reads an answer on a worker: decoding, masking and parsing an answer of megabytes would hold up the window.
Task<Reading> ReadOnWorkerAsync(HttpResponse response, Operation operation, MutableRef result) {
    co_return co_await RunOnWorker([response = std::move(response), operation, result]() mutable {
        return Read(std::move(response), operation, result);
    });
}

/// A request that can be sent again, with fresh credentials or without any: where it goes and what its body holds.
struct Request {
    QString sAddress;
    QLatin1String sNameSpace;
    QLatin1String sOperation;
    QString sBody;  ///< the operation's element

    /// The service and the operation, whatever the body.
    QString Spot() const { return sAddress + ' ' + sNameSpace + ' ' + sOperation; }
    QByteArray Envelope(const UsernameToken* token) const {
        return CreateSoapEnvelope(sNameSpace, sOperation, sBody, token).toUtf8();
    }
};

/// Whether an operation only reads, so that asking it once more, or once without credentials, changes nothing on the
/// device. A move, a preset or a reboot is never sent twice.
bool OnlyReads(QLatin1String sOperation) {
    return sOperation.startsWith(QLatin1String("Get"));
}

Request InformationAt(const QString& sDeviceService) {
    return {sDeviceService, ns::tds, kGetDeviceInformation, CreateRequestBody(ns::tds, kGetDeviceInformation, {})};
}

/// Whether the answers of a service to an operation show the credentials of their requests to be right. Some devices
/// answer an operation to anyone without looking at the password, GetDeviceInformation most often, some all that a
/// User-level account may ask: an answer shows the password only where the device refuses the operation to a request
/// without credentials.
enum class Proof {
    Unknown,        ///< not learnt yet: the device did not say
    Proves,         ///< it refuses the operation without credentials
    ProvesNothing,  ///< it does not
};

/// What each service has shown of its answers to each operation, in this run, and the questions that learn it under
/// way.
class Proofs {
public:
    static Proofs& Instance() {
        static Proofs proofs;
        return proofs;
    }
    Proof Known(const QString& sSpot) {
        const std::lock_guard lock(_mutex);
        const auto it = _known.find(sSpot);
        return it != _known.end() ? it->second : Proof::Unknown;
    }
    /// The answer to wait for, and whether this caller is to ask.
    std::pair<Completion<Proof>, bool> Join(const QString& sSpot) {
        const std::lock_guard lock(_mutex);
        const auto [it, bNew] = _underWay.try_emplace(sSpot);
        return {it->second, bNew};
    }
    void End(const QString& sSpot, Proof proof) {
        const std::lock_guard lock(_mutex);
        if (proof != Proof::Unknown) _known[sSpot] = proof;
        _underWay.erase(sSpot);
    }

private:
    std::mutex _mutex;
    std::map<QString, Proof> _known;
    std::map<QString, Completion<Proof>> _underWay;
};

/// Sends the request without credentials, where what its service's answers to it show is not known yet, giving the
/// device `timeout`: a call waits for what this tells, and a device that is silent to it must not hold the call
/// longer than the call's own time.
Task<Proof> ProofAtAsync(Request request, std::chrono::milliseconds timeout) {
    Proofs& proofs = Proofs::Instance();
    const QString sSpot = request.Spot();
    if (const Proof known = proofs.Known(sSpot); known != Proof::Unknown) co_return known;
    const auto [answer, bAsk] = proofs.Join(sSpot);
    if (!bAsk) co_return co_await answer.WaitAsync();
    Proof proof = Proof::Unknown;
    try {
        PCLUtility::AddLog(QString("Sending ONVIF command %1 without credentials, to learn whether its answers show a "
                                   "password to be right")
                               .arg(request.sOperation) +
                           NL + request.sAddress);
        Posted posted = co_await PostAsync(request.sAddress, SoapAction(request.sNameSpace, request.sOperation),
                                           request.Envelope(nullptr), timeout);
        if (posted.response) {
            const int iStatus = posted.response->iStatus;
            bool bAnswered = false;
            const Reading reading = co_await ReadOnWorkerAsync(
                std::move(*posted.response), Operation{request.sOperation, {}}, MutableRef::To(bAnswered));
            if (reading.verdict == Verdict::NotAuthorized || iStatus == 403) {
                proof = Proof::Proves;
            } else if (iStatus < 500 && !reading.bEmpty) {
                // Answered, or refused for another reason than the missing credentials: a device that has not
                // looked at them before it looks at the request.
                proof = Proof::ProvesNothing;
                PCLUtility::AddLog(QString("The device does not refuse %1 without credentials, so its answer shows "
                                           "nothing of the password.")
                                       .arg(request.sOperation));
            }
        }
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    proofs.End(sSpot, proof);
    answer.Set(proof);
    co_return proof;
}

/// The requests whose answers have shown credentials to be right at a device, in this run, by the credentials and the
/// device's device service: asked again with the same credentials, such a request tells a wrong password from a
/// missing right where GetDeviceInformation cannot.
class ProvenRequests {
public:
    static ProvenRequests& Instance() {
        static ProvenRequests proven;
        return proven;
    }
    void Note(const QString& sKey, const Request& request) {
        const std::lock_guard lock(_mutex);
        _requests.try_emplace(sKey, request);
    }
    std::optional<Request> Of(const QString& sKey) {
        const std::lock_guard lock(_mutex);
        const auto it = _requests.find(sKey);
        return it != _requests.end() ? std::optional(it->second) : std::nullopt;
    }

private:
    std::mutex _mutex;
    std::map<QString, Request> _requests;
};

/// The Media service of each device that requests went to in this run, by the device's device service. Any account that
/// may watch may read its profiles, so that where the device refuses them to anyone, their answer proves the
/// credentials before anything else has.
class MediaServices {
public:
    static MediaServices& Instance() {
        static MediaServices media;
        return media;
    }
    void Note(const QString& sDeviceService, const QString& sMediaService) {
        const std::lock_guard lock(_mutex);
        _services.try_emplace(sDeviceService, sMediaService);
    }
    std::optional<Request> ProfilesOf(const QString& sDeviceService) {
        const std::lock_guard lock(_mutex);
        const auto it = _services.find(sDeviceService);
        if (it == _services.end()) return std::nullopt;
        return Request{it->second, ns::trt, kGetProfiles, CreateRequestBody(ns::trt, kGetProfiles, {})};
    }

private:
    std::mutex _mutex;
    std::map<QString, QString> _services;
};

/// What a refusal of a request means, asked of the device.
enum class Settled {
    LacksRight,  ///< answered: the credentials are right, the account lacks the right to the operation
    Refused,     ///< refused too: the password is wrong
    Stands,      ///< the device gives no proof either way: the refusal stands, so that a wrong password has its limit
    /// The question could not be asked, or got no verdict (no answer, a server's failure, an empty answer): the
    /// refusal counts as a log-in without a verdict.
    Unknown,
};

using QuestionKey = std::pair<QByteArray, QString>;

/// Requests refused together ask once. A question about the credentials at one service judges the requests with them
/// that were sent before it, and those refused while it is under way wait for its answer, each keeping its place in
/// the count until then.
class Questions {
public:
    static Questions& Instance() {
        static Questions questions;
        return questions;
    }
    /// A number that orders the sending of requests and questions.
    std::uint64_t Now() {
        const std::lock_guard lock(_mutex);
        return ++_iClock;
    }
    struct Joined {
        std::optional<Settled> known;  ///< the answer of a question asked after the request was sent
        Completion<Settled> answer;    ///< else the answer to wait for
        bool bAsk = false;             ///< and whether this caller is to ask
    };
    Joined Join(const QuestionKey& key, std::uint64_t iSent) {
        const std::lock_guard lock(_mutex);
        Entry& entry = _entries[key];
        if (entry.underWay) return {{}, *entry.underWay, false};
        if (entry.last && entry.iAsked > iSent) return {entry.last, {}, false};
        entry.underWay.emplace();
        entry.iAsking = ++_iClock;
        return {{}, *entry.underWay, true};
    }
    void End(const QuestionKey& key, Settled settled) {
        const std::lock_guard lock(_mutex);
        Entry& entry = _entries[key];
        entry.underWay.reset();
        entry.last = settled;
        entry.iAsked = entry.iAsking;
    }

private:
    struct Entry {
        std::optional<Completion<Settled>> underWay;
        std::uint64_t iAsking = 0;
        std::optional<Settled> last;
        std::uint64_t iAsked = 0;  ///< when the question of `last` was sent
    };
    std::mutex _mutex;
    std::uint64_t _iClock = 0;
    std::map<QuestionKey, Entry> _entries;
};

/// The device service of the device behind `sServiceAddress`: the one that the client was given for its device. A
/// client made without one guesses the standard path on the service's host and port, which misses a device whose
/// services sit at other ports or paths.
QString DeviceServiceOf(QLatin1String sNameSpace, const QString& sServiceAddress, const QString& sDeviceService) {
    if (sNameSpace == ns::tds) return sServiceAddress;
    if (!sDeviceService.isEmpty()) return sDeviceService;
    QUrl url(sServiceAddress);
    url.setPath("/onvif/device_service");
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

/// The credentials of a request, its device, and the question that settles a refusal of them.
struct Asking {
    QString sDeviceService;
    QString sUserName;
    QString sPassword;
    std::chrono::milliseconds tsDeviceUTCDiff;
    std::chrono::milliseconds probing;    ///< what a request without credentials is given, as the call is
    std::chrono::milliseconds loggingIn;  ///< what one with them is given: as long as the device may take to judge
    /// GetDeviceInformation where its answer proves the credentials, else a request whose answer proved them in this
    /// run, else the profiles of the device's Media service where their answer proves them; none where nothing does,
    /// and a refusal stands.
    std::optional<Request> question;

    /// Where the device's proven requests are kept.
    QString ProvenKey() const {
        return QString::fromLatin1(LogInRefusals::LogInOf(QUrl(sDeviceService), sUserName, sPassword).account) + ' ' +
               sDeviceService;
    }
    /// The log-in of the question.
    LogInRefusals::LogIn LogIn() const {
        return LogInRefusals::LogInOf(QUrl(question->sAddress), sUserName, sPassword);
    }
    /// The question where the request is refused, as far as it is known now.
    std::optional<Request> KnownQuestion() const {
        Request information = InformationAt(sDeviceService);
        if (Proofs::Instance().Known(information.Spot()) == Proof::Proves) return information;
        if (auto proven = ProvenRequests::Instance().Of(ProvenKey())) return proven;
        auto profiles = MediaServices::Instance().ProfilesOf(sDeviceService);
        if (profiles && Proofs::Instance().Known(profiles->Spot()) == Proof::Proves) return profiles;
        return std::nullopt;
    }
    /// The question to keep a place for: GetDeviceInformation or the profiles also where what their answers show is
    /// not learnt yet, since most devices refuse them to anyone.
    std::optional<Request> ExpectedQuestion() const {
        Request information = InformationAt(sDeviceService);
        if (Proofs::Instance().Known(information.Spot()) == Proof::Unknown) return information;
        if (auto known = KnownQuestion()) return known;
        auto profiles = MediaServices::Instance().ProfilesOf(sDeviceService);
        if (profiles && Proofs::Instance().Known(profiles->Spot()) == Proof::Unknown) return profiles;
        return std::nullopt;
    }
};

/// The question where the request is refused, learning first what the answers of the candidates show where that is
/// not known yet: each goes once without credentials in this run.
Task<std::optional<Request>> ProvingQuestionAsync(const Asking& asking) {
    co_await ProofAtAsync(InformationAt(asking.sDeviceService), asking.probing);
    if (auto known = asking.KnownQuestion()) co_return known;
    if (auto profiles = MediaServices::Instance().ProfilesOf(asking.sDeviceService))
        co_await ProofAtAsync(std::move(*profiles), asking.probing);
    co_return asking.KnownQuestion();
}

/// Whether an answer to credentials, at an operation whose answers prove them, left them without a verdict: an empty
/// answer, or a server's failure that is no fault of the device's own. A fault (a device that is busy, say) is the
/// device's word on the request, and judges nothing.
bool GaveNoVerdict(int iStatus, const Reading& reading) {
    return reading.bEmpty || (iStatus >= 500 && reading.verdict == Verdict::None);
}

/// Sends the question with the credentials, in the place `room` that the count gave it.
Task<Settled> AskAsync(Asking asking, LogInRefusals::Attempt room) {
    // Held back, the question's credentials have been refused there.
    if (!room.IsValid()) co_return room.Answer() == LogInRefusals::Turn::HeldBack ? Settled::Refused : Settled::Unknown;
    const Request& question = *asking.question;
    const UsernameToken token{asking.sUserName, asking.sPassword,
                              QDateTime::currentDateTimeUtc().addMSecs(asking.tsDeviceUTCDiff.count())};
    QByteArray envelope = question.Envelope(&token);
    PCLUtility::AddLog(
        QString("Sending ONVIF command %1, to tell a wrong password from a missing right").arg(question.sOperation) +
        NL + question.sAddress);
    Posted posted = co_await PostAsync(question.sAddress, SoapAction(question.sNameSpace, question.sOperation),
                                       std::move(envelope), asking.loggingIn);
    if (!posted.response) {
        EndUnheard(room, posted.lost);
        co_return Settled::Unknown;
    }
    const int iStatus = posted.response->iStatus;
    bool bAnswered = false;
    const Reading reading = co_await ReadOnWorkerAsync(std::move(*posted.response), Operation{question.sOperation, {}},
                                                       MutableRef::To(bAnswered));
    if (reading.verdict == Verdict::Answered && reading.bSuccess) {
        room.Accepted();
        co_return Settled::LacksRight;
    }
    if (reading.verdict == Verdict::NotAuthorized) {
        room.Refused();
        co_return Settled::Refused;
    }
    if (GaveNoVerdict(iStatus, reading))
        room.Unanswered();
    else
        room.Dropped();
    if (iStatus >= 500 || reading.bEmpty) co_return Settled::Unknown;
    // A device that has no such service there, or another fault, would answer every question so. Were the refusal
    // then let pass, a wrong password would go out without limit.
    co_return Settled::Stands;
}

/// What a refusal of a request sent at `iSent` means, asked of the device. `room` is the place kept for the question;
/// it goes back when another question answers for the request.
Task<Settled> SettleAsync(Asking asking, LogInRefusals::Attempt room, std::uint64_t iSent) {
    const LogInRefusals::LogIn login = asking.LogIn();
    const QuestionKey key{login.account, login.sService};
    Questions::Joined joined = Questions::Instance().Join(key, iSent);
    if (joined.known) {
        room.Dropped();
        co_return *joined.known;
    }
    if (!joined.bAsk) {
        room.Dropped();
        co_return co_await joined.answer.WaitAsync();
    }
    Settled settled = Settled::Unknown;
    try {
        settled = co_await AskAsync(asking, std::move(room));
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    Questions::Instance().End(key, settled);
    joined.answer.Set(settled);
    co_return settled;
}

/// How a request whose refusal a question would settle goes.
struct Going {
    LogInRefusals::Attempt attempt;  ///< null: not to be sent
    LogInRefusals::Attempt room;     ///< the place of the question, where one may be needed
    /// A question asked first, where the count had no room for both: its answer, when the request is not sent.
    std::optional<Settled> settled;
    bool bProven = false;  ///< a question asked first has just shown the credentials to be right
};

/// The attempt of the request with the place of the question, taken together: were requests to fill the room between
/// them, the question could not go out without passing `kMax` should the password be wrong. Where the count has room
/// for only one of them, as at a service that gets a try of its own beside an account refused elsewhere, the question
/// goes first, in the request's place where both go to one service: answered, the request follows; refused, it is not
/// sent.
Task<Going> BeginWithRoomAsync(LogInRefusals::LogIn login, Asking asking, std::chrono::milliseconds timeout,
                               CancelToken cancel) {
    const LogInRefusals::LogIn question = asking.LogIn();
    bool bProven = false;
    for (;;) {
        Going going;
        going.attempt = co_await LogInRefusals::Attempt::BeginAsync(login, timeout, cancel);
        if (!going.attempt.IsValid()) co_return going;
        if (bProven) {
            going.bProven = bProven;
            co_return going;
        }
        going.room = LogInRefusals::Attempt::BeginBeside(going.attempt, question, timeout);
        if (going.room.IsValid()) co_return going;
        if (going.room.Answer() == LogInRefusals::Turn::HeldBack) {
            going.attempt.Dropped();
            going.settled = Settled::Refused;
            co_return going;
        }
        // Asked first, the question has to be one whose answer proves the credentials. Where that is another, the
        // request goes alone, and a refusal asks for a place then.
        asking.question = co_await ProvingQuestionAsync(asking);
        if (!asking.question || asking.LogIn() != question) co_return going;
        LogInRefusals::Attempt first;
        if (question == login) {
            first = std::move(going.attempt);
        } else {
            going.attempt.Dropped();
            first = co_await LogInRefusals::Attempt::BeginAsync(question, timeout, cancel);
            if (!first.IsValid()) {
                going.settled = first.Answer() == LogInRefusals::Turn::HeldBack ? Settled::Refused : Settled::Unknown;
                co_return going;
            }
        }
        const Settled settled = co_await SettleAsync(asking, std::move(first), Questions::Instance().Now());
        if (settled == Settled::Refused || settled == Settled::Unknown) {
            going.settled = settled;
            co_return going;
        }
        // Answered, the request follows as one whose refusal is settled already; else it goes alone, and its refusal
        // stands by itself.
        bProven = settled == Settled::LacksRight;
        if (settled == Settled::Stands) {
            going.attempt = co_await LogInRefusals::Attempt::BeginAsync(login, timeout, cancel);
            co_return going;
        }
    }
}

}  // namespace

struct ONVIFClient::State {
    QLatin1String sNameSpace;
    QString sServiceAddress;
    QString sDeviceServiceAddress;
    QString sMediaServiceAddress;
    QString sUserName;
    QString sPassword;
    std::chrono::milliseconds tsDeviceUTCDiff;
    std::chrono::milliseconds timeout = ONVIFClient::kTimeout;
    QString sONVIFCallError = "";
    QString sUnanswered;
    bool bTimedOut = false;
    bool bElsewhere = false;
    CancelToken cancel;  ///< a call that still waits for its turn then is not sent
    bool bRefused = false;
    std::shared_ptr<bool> refusals;  ///< told of every refusal, where set

    void NoteRefused() {
        bRefused = true;
        if (refusals) *refusals = true;
    }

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
                {},
                sUserName,
                sPassword,
                std::chrono::milliseconds(QDateTime::currentDateTimeUtc().msecsTo(dtONVIFDeviceTime))})) {}

void ONVIFClient::SetDeviceServiceAddress(const QString& sDeviceServiceAddress) {
    _state->sDeviceServiceAddress = sDeviceServiceAddress;
}

void ONVIFClient::SetMediaServiceAddress(const QString& sMediaServiceAddress) {
    _state->sMediaServiceAddress = sMediaServiceAddress;
}

void ONVIFClient::NoteRefusalsIn(std::shared_ptr<bool> bRefused) {
    _state->refusals = std::move(bRefused);
}

void ONVIFClient::SetTimeout(std::chrono::milliseconds timeout) {
    _state->timeout = timeout;
}

void ONVIFClient::SetCancel(CancelToken cancel) {
    _state->cancel = std::move(cancel);
}

QString ONVIFClient::sONVIFCallError() const {
    return _state->sONVIFCallError;
}

QString ONVIFClient::sUnanswered() const {
    return _state->sUnanswered;
}

bool ONVIFClient::HasTimedOut() const {
    return _state->bTimedOut;
}

bool ONVIFClient::IsNoONVIFThere() const {
    return _state->bElsewhere;
}

bool ONVIFClient::IsRefused() const {
    return _state->bRefused;
}

ONVIFClient::Call ONVIFClient::Prepare(Operation operation, std::initializer_list<SoapParam> spList) const {
    const QString sMethodName = operation.sName;
    Call call{_state, operation};
    _state->sONVIFCallError = "";
    _state->sUnanswered.clear();
    _state->bTimedOut = false;
    _state->bElsewhere = false;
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
        call.sBody = CreateRequestBody(_state->sNameSpace, operation.sName, spList);
        call.request = CreateSoapEnvelope(_state->sNameSpace, operation.sName, call.sBody, &token).toUtf8();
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
    // asked without them. A log-in waits for the device's verdict for as long as the request does, which is longer
    // than a slow refusal takes.
    const bool bCredentials = !bOpen && !login.IsEmpty();
    // A log-in is given as long as the device may take over its verdict, also where the client is quick.
    const std::chrono::milliseconds given =
        bCredentials ? std::max<std::chrono::milliseconds>(client.timeout, LogInRefusals::kLogInTimeout)
                     : client.timeout;
    const std::chrono::milliseconds timeout = Scaled(given);
    const Request sent{client.sServiceAddress, client.sNameSpace, call.operation.sName, call.sBody};
    Asking asking{DeviceServiceOf(client.sNameSpace, client.sServiceAddress, client.sDeviceServiceAddress),
                  client.sUserName,
                  client.sPassword,
                  client.tsDeviceUTCDiff,
                  Scaled(client.timeout),
                  timeout};
    if (!client.sMediaServiceAddress.isEmpty())
        MediaServices::Instance().Note(asking.sDeviceService, client.sMediaServiceAddress);
    if (client.sNameSpace == ns::trt) MediaServices::Instance().Note(asking.sDeviceService, client.sServiceAddress);
    if (bCredentials) asking.question = asking.ExpectedQuestion();
    // A refusal of the question itself needs no question.
    const auto isQuestion = [&] { return asking.question && asking.question->Spot() == sent.Spot(); };
    const bool bSettled = asking.question && !isQuestion();
    Going going;
    if (bOpen) {
        going.attempt = LogInRefusals::Attempt::Begin({}, timeout);
    } else if (bSettled) {
        going = co_await BeginWithRoomAsync(login, asking, timeout, client.cancel);
    } else {
        going.attempt = co_await LogInRefusals::Attempt::BeginAsync(login, timeout, client.cancel);
    }
    // Another request may have found the missing right meanwhile.
    if (going.attempt.IsValid() && isLacking()) {
        going.attempt.Dropped();
        going.room.Dropped();
        co_return false;
    }
    if (!going.attempt.IsValid()) {
        if (client.cancel.IsCancelled() && going.attempt.Answer() == LogInRefusals::Turn::Wait) {
            PCLUtility::AddLog(
                QString("Not sending %1: nobody waits for its answer any more.").arg(call.operation.sName));
            co_return false;
        }
        if (going.settled == Settled::Unknown) {
            PCLUtility::AddLog(QString("Not sending %1 for now: the device did not say whether it takes these "
                                       "credentials.")
                                   .arg(call.operation.sName));
            co_return false;
        }
        client.NoteRefused();
        // Held back by the count, or refused the question asked first.
        const QString sTimes = going.settled ? QString() : QString(" %1 times").arg(LogInRefusals::kMax);
        client.LogError(QString("Not sending %1: the device has refused the user name or password%2.")
                            .arg(call.operation.sName, sTimes));
        co_return false;
    }
    const std::uint64_t iSent = Questions::Instance().Now();
    // Whether an answer to the operation shows the password to be right is asked beside it, so that nothing goes out
    // after the answer, when the caller may have gone. What changes the device is never sent twice, and its answer
    // shows nothing.
    std::optional<Task<Proof>> proof;
    if (bCredentials && NeedsCredentials(call.operation.sName) && OnlyReads(call.operation.sName))
        proof.emplace(ProofAtAsync(sent, asking.probing));
    Posted posted = co_await PostAsync(client.sServiceAddress, SoapAction(client.sNameSpace, call.operation.sName),
                                       std::move(call.request), timeout);
    client.bTimedOut = posted.bTimedOut;
    const Proof shown = proof ? co_await std::move(*proof) : Proof::Unknown;
    if (!posted.response) {
        client.sUnanswered = UnheardText(posted, given);
        client.bElsewhere = posted.failure == ErrorKind::Refused;
        EndUnheard(going.attempt, posted.lost);
        going.room.Dropped();
        co_return false;
    }
    const int iStatus = posted.response->iStatus;
    const Reading reading = co_await ReadOnWorkerAsync(std::move(*posted.response), call.operation, result);
    // A refusal is told as such, whatever its body.
    if (!reading.bSoap && reading.verdict != Verdict::NotAuthorized) {
        client.sUnanswered = StatusText(reading.iStatus, reading.sReason);
        client.bElsewhere = true;
    }
    const Verdict verdict = bCredentials ? reading.verdict : Verdict::None;
    if (verdict != Verdict::NotAuthorized) going.room.Dropped();
    // Only the answer to an operation that the device refuses without credentials shows that it took them, and only a
    // refusal refuses them: a NotAuthorized fault, or a bare HTTP 401. A 403, another fault or any answer to anyone
    // says nothing of the credentials.
    if (verdict == Verdict::Answered && reading.bSuccess && shown == Proof::Proves) {
        going.attempt.Accepted();
        ProvenRequests::Instance().Note(asking.ProvenKey(), sent);
    } else if (verdict == Verdict::NotAuthorized) {
        // A wrong password and a right that the account lacks give the same fault, so the device is asked which,
        // where an answer would prove the credentials. Another request may have proved them since this one went.
        Settled settled = Settled::Stands;
        if (!going.bProven) {
            const auto expected = asking.question ? std::optional(asking.LogIn()) : std::nullopt;
            asking.question = co_await ProvingQuestionAsync(asking);
            if (!asking.question || isQuestion()) {
                going.room.Dropped();
            } else if (!going.room.IsValid() || asking.LogIn() != expected) {
                going.room.Dropped();
                going.room = LogInRefusals::Attempt::Begin(asking.LogIn(), timeout);
            }
        }
        if (going.bProven) {
            settled = Settled::LacksRight;
        } else if (isQuestion()) {
            settled = Settled::Refused;
        } else if (asking.question) {
            settled = co_await SettleAsync(asking, std::move(going.room), iSent);
        } else if (auto unlearnt = asking.ExpectedQuestion()) {
            // The device did not say in the call's time whether it refuses the question to anyone: the credentials
            // are as unjudged as where the question itself got no verdict.
            asking.question = std::move(unlearnt);
            settled = Settled::Unknown;
        }
        switch (settled) {
            case Settled::Refused:
            case Settled::Stands:
                client.NoteRefused();
                going.attempt.Refused();
                break;
            case Settled::LacksRight:
                Lacking().Note(sRight);
                PCLUtility::AddLog(QString("The device takes these credentials, so the account lacks the right to "
                                           "%1, which is not asked again.")
                                       .arg(call.operation.sName));
                going.attempt.Accepted();
                break;
            case Settled::Unknown:
                // Where the device has never taken these credentials, nothing tells a missing right from a wrong
                // password, as where nothing would prove them: the refusal stands.
                if (!LogInRefusals::IsAccepted(asking.LogIn())) {
                    PCLUtility::AddLog(QString("The device did not say whether it takes these credentials, which it "
                                               "has never taken, so the refusal of %1 stands.")
                                           .arg(call.operation.sName));
                    client.NoteRefused();
                    going.attempt.Refused();
                    break;
                }
                PCLUtility::AddLog(QString("The device did not say whether it still takes these credentials, so the "
                                           "refusal of %1 counts as a log-in without an answer.")
                                       .arg(call.operation.sName));
                going.attempt.Unanswered();
                break;
        }
    } else if (shown == Proof::Proves && GaveNoVerdict(iStatus, reading)) {
        going.attempt.Unanswered();
    } else {
        going.attempt.Dropped();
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
