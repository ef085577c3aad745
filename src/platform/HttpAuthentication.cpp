#include "platform/HttpAuthentication.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include <QCryptographicHash>

#include "platform/Aes.h"

namespace {

/// What went with a nonce so far: its last count, and for a session algorithm the client nonce that its session key
/// was made from (RFC 7616 section 3.4.2), which stays with the nonce for as long as it is used.
struct Count {
    QString sNonce;
    std::uint32_t nc = 0;
    QString sCnonce;
};

/// So many nonces of one server and user keep their counts; a camera that challenges each request anew would
/// otherwise fill memory over weeks.
constexpr std::size_t kCountedNonces = 16;

/// The nonces that servers have accepted, and the counts that went with each nonce, by server and user. Streams on
/// their own threads share them.
struct Nonces {
    std::mutex mutex;
    std::map<QString, DigestAuthenticationHeader> accepted;
    std::map<QString, std::deque<Count>> counts;

    static Nonces& Instance() {
        static Nonces nonces;
        return nonces;
    }

    /// A server takes no count twice with one nonce, also from requests that met different challenges at once.
    Count NextCount(const QString& sKey, const DigestAuthenticationHeader& challenge) {
        std::deque<Count>& known = counts[sKey];
        auto it = std::ranges::find(known, challenge.nonce, &Count::sNonce);
        if (it == known.end()) {
            if (known.size() == kCountedNonces) known.pop_front();
            known.push_back({challenge.nonce, 0,
                             challenge.IsSession() ? QString::fromLatin1(Aes::RandomBytes(8).toHex()) : QString()});
            it = std::prev(known.end());
        }
        ++it->nc;
        return *it;
    }
};

void Forget(const QString& sKey) {
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    nonces.accepted.erase(sKey);
}

Count NextCount(const QString& sKey, const DigestAuthenticationHeader& challenge) {
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    return nonces.NextCount(sKey, challenge);
}

}  // namespace

PlainBasicRefused::PlainBasicRefused(const QUrl& url, std::source_location where)
    : Error(ErrorKind::Denied,
            "Basic authentication refused: " + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo) +
                " was reached over plain HTTP in place of HTTPS, and would see the password.",
            nullptr, where) {}

HttpAuthentication::HttpAuthentication(Options options) : _options(std::move(options)) {}

HttpAuthentication::~HttpAuthentication() {
    // A turn taken for credentials that never went is given back as unused.
    if (_bHeard || _sent == Sent::Nothing) {
        _attempt.Dropped();
    } else {
        _attempt.Unanswered();
    }
}

void HttpAuthentication::Unanswered() {
    if (std::exchange(_bHeard, true) || _sent == Sent::Nothing) return _attempt.Dropped();
    Log("No answer came to the credentials.");
    _attempt.Unanswered();
}

void HttpAuthentication::Dropped() {
    _bHeard = true;
    _attempt.Dropped();
}

QByteArray HttpAuthentication::Initial(const QByteArray& method, const QUrl& url) {
    if (!HasCredentials()) return {};
    const QString sKey = Key(url);
    std::optional<DigestAuthenticationHeader> accepted;
    {
        Nonces& nonces = Nonces::Instance();
        const std::scoped_lock lock(nonces.mutex);
        if (const auto it = nonces.accepted.find(sKey); it != nonces.accepted.end()) accepted = it->second;
    }
    // Without a turn taken for it, the request goes as a first one does, and draws a challenge.
    if (!accepted || !_attempt.IsValid()) return {};
    _digest = std::move(accepted);
    _bAnswersStaleNonce = false;
    return Sign(Sent::AcceptedNonce, method, url);
}

QByteArray HttpAuthentication::Sign(Sent sent, const QByteArray& method, const QUrl& url) {
    _sent = sent;
    _bHeard = false;
    if (!_digest) return Http::BasicAuthorization(_options.sUserName, _options.sPassword);
    const Count count = NextCount(Key(url), *_digest);
    if (sent == Sent::AcceptedNonce) {
        Log("Using the accepted nonce again, with the count " + DigestAuthenticationHeader::NonceCount(count.nc));
    }
    return "Digest " + _digest
                           ->Answer(_options.sUserName, _options.sPassword, count.nc, Http::RequestTarget(url), method,
                                    count.sCnonce)
                           .toUtf8();
}

std::optional<DigestAuthenticationHeader> HttpAuthentication::StrongestDigest(const HttpResponseHead& head) {
    // A challenge without a nonce cannot be answered as the server means; some cameras send one before a good one.
    const auto rank = [](const DigestAuthenticationHeader& challenge) {
        return std::pair(challenge.Strength() > 0 && !challenge.nonce.isEmpty(), challenge.Strength());
    };
    std::optional<DigestAuthenticationHeader> strongest;
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.compare("Digest", Qt::CaseInsensitive) != 0 || sParameter.contains('\r')) continue;
        const auto challenge = DigestAuthenticationHeader::Parse(sParameter);
        if (challenge.Strength() > 0 && (!strongest || rank(challenge) > rank(*strongest))) strongest = challenge;
    }
    return strongest;
}

bool HttpAuthentication::CanAnswer(const HttpResponseHead& head) const {
    return StrongestDigest(head) || std::ranges::any_of(head.Challenges(), [](const HttpChallenge& challenge) {
               return challenge.sScheme.compare("Basic", Qt::CaseInsensitive) == 0;
           });
}

bool HttpAuthentication::WillAnswer(const HttpResponseHead& head, const QUrl& url) {
    if (!HasCredentials() || head.iStatus != 401) return false;
    Hear(head, url);
    // Not after credentials that the server has refused. A stale nonce refuses nothing, unless the server gave it
    // just now in a stale 401, and the new one is answered; so is a newer nonce than one that was accepted before,
    // which the camera has renewed or, having restarted, forgotten.
    if (_bLastRefused) return false;
    return CanAnswer(head);
}

QByteArray HttpAuthentication::Answer(const HttpResponseHead& head, const QByteArray& method, const QUrl& url) {
    if (!WillAnswer(head, url)) return {};
    Forget(Key(url));  // the server no longer takes it, if it ever had one

    bool bDigestOffered = false;
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.compare("Digest", Qt::CaseInsensitive) == 0) {
            bDigestOffered = true;
            Log("Requesting parameter: " + sParameter);
        } else if (sScheme.compare("Basic", Qt::CaseInsensitive) != 0) {
            Log("Unhandled authorization scheme: " + sScheme);
        }
    }
    const auto strongest = StrongestDigest(head);
    if (!MayLogIn(url)) return {};
    _bAnswersStaleNonce = IsStale(head);
    if (strongest) {
        Log("Server response header: \r\n" + strongest->ToString());
        _digest = strongest;
        return Sign(Sent::Answer, method, url);
    }
    _digest.reset();
    if (_options.bSecureOrigin && url.scheme() != "https") throw PlainBasicRefused(url);
    Log(bDigestOffered ? "No Digest challenge can be answered; answering the Basic one."
                       : "Answering a Basic challenge.");
    return Sign(Sent::Answer, method, url);
}

bool HttpAuthentication::Settle(const HttpResponseHead& head, const QUrl& url) {
    if (_bWithheld && head.iStatus == 401) return _bRefused = !_bHeldUnanswered;
    Hear(head, url);
    return head.iStatus == 401 && _bRefused;
}

void HttpAuthentication::Hear(const HttpResponseHead& head, const QUrl& url) {
    if (std::exchange(_bHeard, true) || _sent == Sent::Nothing) return;
    const QString sKey = Key(url);
    _bLastRefused = false;
    if (head.iStatus == 401) {
        Forget(sKey);
        if (RenewsNonce(head)) {
            // The nonce that the server took before has had its time; some cameras say so without calling it stale.
            Log("The camera gave a new nonce; answering it.");
            _attempt.Dropped();
        } else if (IsStale(head) && !_bAnswersStaleNonce && !(_sent == Sent::Answer && RepeatsNonce(head))) {
            // The answer was right, only the nonce had had its time: one that the server had taken before, or one
            // that it gave to another process first and takes this count with it for a replay.
            _attempt.Dropped();
        } else {
            // Also a stale nonce that the server has just given in its stale 401: it takes no answer in time, and
            // would be asked without end. So is the nonce just answered, called stale and given again: answering it
            // once more would send a refused password twice.
            _attempt.Refused();
            _bRefused = _bLastRefused = true;
        }
    } else if (head.IsSuccess()) {
        _attempt.Accepted();
        _bRefused = false;
        if (_digest) {
            Nonces& nonces = Nonces::Instance();
            const std::scoped_lock lock(nonces.mutex);
            nonces.accepted.insert_or_assign(sKey, *_digest);
        }
    } else {
        _attempt.Dropped();  // such as 403, 503 or a redirect: the credentials were neither taken nor refused
    }
}

bool HttpAuthentication::RenewsNonce(const HttpResponseHead& head) const {
    if (_sent != Sent::AcceptedNonce || !_digest) return false;
    const auto offered = StrongestDigest(head);
    return !offered || offered->nonce != _digest->nonce;
}

bool HttpAuthentication::RepeatsNonce(const HttpResponseHead& head) const {
    const auto offered = StrongestDigest(head);
    return _digest && offered && offered->nonce == _digest->nonce;
}

bool HttpAuthentication::IsStale(const HttpResponseHead& head) {
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.compare("Digest", Qt::CaseInsensitive) == 0 &&
            DigestAuthenticationHeader::Parse(sParameter).stale.compare("true", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void HttpAuthentication::ForgetAll() {
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    nonces.accepted.clear();
    nonces.counts.clear();
}

bool HttpAuthentication::MayLogIn(const QUrl& url) {
    if (_attempt.IsValid()) return true;
    _attempt = LogInRefusals::Attempt::Begin(LogInOf(url));
    if (_attempt.IsValid()) return true;
    if (_attempt.Answer() == LogInRefusals::Turn::HeldBack) {
        HoldBack(url);
    } else {
        Log("Not sending the credentials now: other log-ins with them are under way.");
    }
    return false;
}

void HttpAuthentication::HoldBack(const QUrl& url) {
    _bWithheld = true;
    const LogInRefusals::LogIn login = LogInOf(url);
    _bHeldUnanswered = LogInRefusals::HoldOf(login) == LogInRefusals::Hold::Unanswered;
    if (_bHeldUnanswered) {
        Log(QString("Not sending the credentials to %1 now: log-ins with them have had no answer.")
                .arg(login.sService));
    } else {
        Log(QString("Not sending the credentials to %1: they have been refused there, and %2 times on the camera.")
                .arg(login.sService)
                .arg(LogInRefusals::kMax));
    }
}

Task<LogInRefusals::Turn> HttpAuthentication::AwaitTurnAsync(QUrl url, std::chrono::milliseconds timeout,
                                                             CancelToken cancel) {
    using LogInRefusals::Turn;
    if (!HasCredentials() || _attempt.IsValid()) co_return Turn::Go;
    _attempt = co_await LogInRefusals::Attempt::BeginAsync(LogInOf(url), timeout, std::move(cancel));
    const Turn turn = _attempt.Answer();
    if (turn == Turn::HeldBack) HoldBack(url);
    co_return turn;
}

bool HttpAuthentication::HasAcceptedNonce(const QUrl& url) const {
    if (!HasCredentials()) return false;
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    return nonces.accepted.contains(Key(url));
}

LogInRefusals::LogIn HttpAuthentication::LogInOf(const QUrl& url) const {
    return LogInRefusals::LogInOf(url, _options.sUserName, _options.sPassword);
}

QString HttpAuthentication::Key(const QUrl& url) const {
    // With the password, so that a changed one, which may be wrong, does not go with a nonce before it is asked for.
    const QByteArray credentials =
        QCryptographicHash::hash((_options.sUserName + '\n' + _options.sPassword).toUtf8(), QCryptographicHash::Sha256);
    return LogInRefusals::ServiceOf(url) + '\n' + QString::fromLatin1(credentials.toHex());
}

void HttpAuthentication::Log(const QString& sEntry) const {
    if (_options.log) _options.log(sEntry);
}
