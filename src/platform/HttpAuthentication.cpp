#include "platform/HttpAuthentication.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Accepted {
    DigestAuthenticationHeader challenge;
    std::uint32_t nc = 0;
};

/// The nonces that servers have accepted, by server and user. Streams on their own threads share them.
struct Nonces {
    std::mutex mutex;
    std::map<QString, Accepted> byKey;

    static Nonces& Instance() {
        static Nonces nonces;
        return nonces;
    }
};

void Forget(const QString& sKey) {
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    nonces.byKey.erase(sKey);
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
    {
        Nonces& nonces = Nonces::Instance();
        const std::scoped_lock lock(nonces.mutex);
        const auto it = nonces.byKey.find(Key(url));
        if (it == nonces.byKey.end()) return {};
        _digest = it->second.challenge;
        _nc = ++it->second.nc;
    }
    _bSentCredentials = true;
    Log("Using the accepted nonce again, with the count " + DigestAuthenticationHeader::NonceCount(_nc));
    return "Digest " +
           _digest->Answer(_options.sUserName, _options.sPassword, _nc, Http::RequestTarget(url), method).toUtf8();
}

QByteArray HttpAuthentication::Answer(const HttpResponseHead& head, const QByteArray& method, const QUrl& url) {
    if (!HasCredentials() || head.iStatus != 401 || std::exchange(_bAnswered, true)) return {};
    Forget(Key(url));  // the server no longer takes it, if it ever had one

    bool bDigestOffered = false;
    bool bBasicOffered = false;
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.compare("Basic", Qt::CaseInsensitive) == 0) {
            bBasicOffered = true;
        } else if (sScheme.compare("Digest", Qt::CaseInsensitive) != 0) {
            Log("Unhandled authorization scheme: " + sScheme);
        } else if (const auto challenge = DigestAuthenticationHeader::Parse(sParameter); !challenge.IsAnswerable()) {
            bDigestOffered = true;  // newer cameras offer SHA-256 first and MD5 after it
        } else {
            Log("Requesting parameter: " + sParameter);
            Log("Server response header: \r\n" + challenge.ToString());
            _digest = challenge;
            _nc = 1;
            _bSentCredentials = true;
            return "Digest " +
                   challenge.Answer(_options.sUserName, _options.sPassword, _nc, Http::RequestTarget(url), method)
                       .toUtf8();
        }
    }
    _digest.reset();
    if (bDigestOffered || !bBasicOffered) {
        Log("No challenge that can be answered.");
        return {};
    }
    if (_options.bSecureOrigin && url.scheme() != "https") throw PlainBasicRefused(url);
    Log("Answering a Basic challenge.");
    _bSentCredentials = true;
    return Http::BasicAuthorization(_options.sUserName, _options.sPassword);
}

bool HttpAuthentication::Settle(const HttpResponseHead& head, const QUrl& url) {
    if (!_bSentCredentials) return false;
    const QString sKey = Key(url);
    if (head.iStatus == 401) {
        Forget(sKey);
        _bRefused = _bAnswered;
        return _bRefused;
    }
    if (_digest) {
        Nonces& nonces = Nonces::Instance();
        const std::scoped_lock lock(nonces.mutex);
        Accepted& accepted = nonces.byKey[sKey];
        // Another request may have counted further with the same nonce meanwhile.
        if (accepted.challenge.nonce != _digest->nonce) accepted = {*_digest, _nc};
        accepted.nc = std::max(accepted.nc, _nc);
    }
    return false;
}

void HttpAuthentication::ForgetAll() {
    Nonces& nonces = Nonces::Instance();
    const std::scoped_lock lock(nonces.mutex);
    nonces.byKey.clear();
}

QString HttpAuthentication::Key(const QUrl& url) const {
    const int iDefaultPort = url.scheme() == "https" ? 443 : 80;
    return url.scheme() + "://" + url.host() + ':' + QString::number(url.port(iDefaultPort)) + '\n' +
           _options.sUserName;
}

void HttpAuthentication::Log(const QString& sEntry) const {
    if (_options.log) _options.log(sEntry);
}
