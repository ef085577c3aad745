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

QByteArray HttpAuthentication::Initial(const QByteArray& method, const QUrl& url) {
    if (!HasCredentials()) return {};
    Count count;
    {
        Nonces& nonces = Nonces::Instance();
        const std::scoped_lock lock(nonces.mutex);
        const QString sKey = Key(url);
        const auto it = nonces.accepted.find(sKey);
        if (it == nonces.accepted.end()) return {};
        if (!MayLogIn(url)) return {};
        _digest = it->second;
        count = nonces.NextCount(sKey, *_digest);
    }
    _bSentCredentials = true;
    Log("Using the accepted nonce again, with the count " + DigestAuthenticationHeader::NonceCount(count.nc));
    return "Digest " + _digest
                           ->Answer(_options.sUserName, _options.sPassword, count.nc, Http::RequestTarget(url), method,
                                    count.sCnonce)
                           .toUtf8();
}

QByteArray HttpAuthentication::Answer(const HttpResponseHead& head, const QByteArray& method, const QUrl& url) {
    if (!HasCredentials() || head.iStatus != 401) return {};
    Hear(head, url);
    Forget(Key(url));  // the server no longer takes it, if it ever had one

    bool bDigestOffered = false;
    bool bBasicOffered = false;
    std::optional<DigestAuthenticationHeader> strongest;
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.compare("Basic", Qt::CaseInsensitive) == 0) {
            bBasicOffered = true;
        } else if (sScheme.compare("Digest", Qt::CaseInsensitive) != 0) {
            Log("Unhandled authorization scheme: " + sScheme);
        } else {
            bDigestOffered = true;
            Log("Requesting parameter: " + sParameter);
            const auto challenge = DigestAuthenticationHeader::Parse(sParameter);
            if (challenge.Strength() > (strongest ? strongest->Strength() : 0)) strongest = challenge;
        }
    }
    // A stale nonce says that the last answer was right but late (RFC 7616 section 3.3): it is answered once more.
    const bool bStale = strongest && strongest->stale.compare("true", Qt::CaseInsensitive) == 0 && _digest;
    if (_iAnswers >= (bStale ? 2 : 1)) return {};
    if ((strongest || bBasicOffered) && !MayLogIn(url)) return {};
    ++_iAnswers;
    if (strongest) {
        Log("Server response header: \r\n" + strongest->ToString());
        _digest = strongest;
        const Count count = NextCount(Key(url), *strongest);
        _bSentCredentials = true;
        return "Digest " + strongest
                               ->Answer(_options.sUserName, _options.sPassword, count.nc, Http::RequestTarget(url),
                                        method, count.sCnonce)
                               .toUtf8();
    }
    _digest.reset();
    if (!bBasicOffered) {
        Log("No challenge that can be answered.");
        return {};
    }
    if (_options.bSecureOrigin && url.scheme() != "https") throw PlainBasicRefused(url);
    Log(bDigestOffered ? "No Digest challenge can be answered; answering the Basic one."
                       : "Answering a Basic challenge.");
    _bSentCredentials = true;
    return Http::BasicAuthorization(_options.sUserName, _options.sPassword);
}

bool HttpAuthentication::Settle(const HttpResponseHead& head, const QUrl& url) {
    if (_bWithheld && head.iStatus == 401) return _bRefused = true;
    Hear(head, url);
    return head.iStatus == 401 && _bRefused;
}

void HttpAuthentication::Hear(const HttpResponseHead& head, const QUrl& url) {
    if (!std::exchange(_bSentCredentials, false)) return;
    const QString sKey = Key(url);
    if (head.iStatus == 401) {
        Forget(sKey);
        if (IsStale(head) && _digest) {
            _attempt = {};  // the answer was right, only its nonce had had its time
        } else {
            _attempt.Refused();
            _bRefused = true;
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
        _attempt = {};  // such as 403 or 503: the credentials were neither taken nor refused
    }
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
    _bWithheld = true;
    Log(QString("Not sending the credentials: the camera has refused them %1 times.").arg(LogInRefusals::kMax));
    return false;
}

Task<> HttpAuthentication::AwaitTurnAsync(QUrl url, CancelToken cancel) {
    if (!HasCredentials() || _attempt.IsValid()) co_return;
    _attempt = co_await LogInRefusals::Attempt::BeginAsync(LogInOf(url), LogInRefusals::kAttemptTimeout, std::move(cancel));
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
    const int iDefaultPort = url.scheme() == "https" ? 443 : 80;
    return url.scheme() + "://" + url.host() + ':' + QString::number(url.port(iDefaultPort)) + '\n' +
           QString::fromLatin1(credentials.toHex());
}

void HttpAuthentication::Log(const QString& sEntry) const {
    if (_options.log) _options.log(sEntry);
}
