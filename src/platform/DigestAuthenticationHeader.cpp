/*
 * Reads a server's Digest challenge, rates it, and computes the parameters that answer it. Parsed
 * fields feed the rating, which tells whether an answer can be given, and the answer, which sends
 * the hash along with the values the server needs to repeat it. One lookup decides on algorithms
 * for both, so an unknown name rates 0 and makes the hashing throw. The nonce count, and the
 * client nonce of a session, are the caller's to keep between requests.
 */
#include "platform/DigestAuthenticationHeader.h"

#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/MD5Core.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Compares whole list entries: "auth-int, auth" offers it, "auth-int" alone does not.
bool OffersAuth(const QString& sQop) {
    return std::ranges::any_of(sQop.split(','), [](const QString& sOption) { return sOption.trimmed() == "auth"; });
}

/// What an algorithm's name says; an absent one is MD5.
struct Algorithm {
    bool bSha256 = false;
    bool bSession = false;  // the first hash also covers the nonce and the client nonce
};

// Case does not matter. No value means an unknown algorithm, which differs from an empty name.
std::optional<Algorithm> AlgorithmOf(const QString& sName) {
    const QString sUpper = sName.toUpper();
    if (sUpper.isEmpty() || sUpper == "MD5") return Algorithm{};
    if (sUpper == "MD5-SESS") return Algorithm{.bSession = true};
    if (sUpper == "SHA-256") return Algorithm{.bSha256 = true};
    if (sUpper == "SHA-256-SESS") return Algorithm{.bSha256 = true, .bSession = true};
    return std::nullopt;
}

QString HashOf(const Algorithm& algorithm, const QStringList& parts) {
    const QString sJoined = parts.join(':');
    if (algorithm.bSha256)
        return QString::fromLatin1(QCryptographicHash::hash(sJoined.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Lower case matters beyond looks: the text of one hash goes into the next, so upper-case
    // digits would change the final response.
    return MD5Core::GetHashString(sJoined).toLower();
}

}  // namespace

DigestAuthenticationHeader DigestAuthenticationHeader::Parse(const QString& sChallenge) {
    const auto value = [&](const char* sName) { return Parameter(sChallenge, sName); };
    return {value("realm"), value("domain"),    value("nonce"), value("opaque"),
            value("stale"), value("algorithm"), value("qop")};
}

QString DigestAuthenticationHeader::Parameter(const QString& sChallenge, const QString& sName) {
    // Walking every parameter keeps a name from matching the tail of another, or the inside of a quoted value.
    static const QRegularExpression parameter(R"re((?<![\w-])([\w-]++)\s*+=\s*+(?:"((?:[^"\\]|\\.)*+)"|([^\s,]*+)))re");
    static const QRegularExpression escape(R"(\\(["\\]))");
    // The first match wins. In realm="a, qop=b" the quoted value is consumed in one piece, so
    // looking up qop finds nothing.
    for (const QRegularExpressionMatch& match : parameter.globalMatch(sChallenge)) {
        if (match.capturedView(1) == sName) {
            // Group 2 starts at -1 when the value had no quotes. Only a quoted value has its
            // escapes undone.
            return match.capturedStart(2) >= 0 ? match.captured(2).replace(escape, "\\1") : match.captured(3);
        }
    }
    return {};
}

QString DigestAuthenticationHeader::ToString() const {
    return QString("Realm: %1\r\ndomain: %2\r\nnonce: %3\r\nopaque: %4\r\nstale: %5\r\nalgorithm: %6\r\nqop: %7\r\n")
        .arg(realm, domain, nonce, opaque, stale, algorithm, qop);
}

int DigestAuthenticationHeader::Strength() const {
    const auto known = AlgorithmOf(algorithm);
    // A session key covers the client nonce, which is sent only along with a quality of
    // protection. So "MD5-sess" without qop rates 0, while "SHA-256" without qop rates 2.
    if (!known || (qop.isEmpty() ? known->bSession : !OffersAuth(qop))) return 0;
    return known->bSha256 ? 2 : 1;
}

bool DigestAuthenticationHeader::IsSession() const {
    const auto known = AlgorithmOf(algorithm);
    return known && known->bSession;
}

QString DigestAuthenticationHeader::Answer(const QString& sUserName, const QString& sPassword, std::uint32_t nc,
                                           const QString& sUri, const QString& sMethod, QString sCnonce) const {
    if (!qop.isEmpty() && !OffersAuth(qop)) {
        throw Error(ErrorKind::Unsupported, "DigestAuthValue not implemented for qop=" + qop);
    }
    if (sCnonce.isEmpty()) {
        // Eight bytes give 16 hex digits. This must come before the response is computed, since
        // the hash and the cnonce parameter have to carry the same value.
        sCnonce = QString::fromLatin1(Aes::RandomBytes(8).toHex());
    }
    QStringList parameters{"username=" + Quoted(sUserName), "realm=" + Quoted(realm), "nonce=" + Quoted(nonce),
                           "uri=" + Quoted(sUri),
                           "response=" + Quoted(Response(sUserName, sPassword, nc, sUri, sMethod, sCnonce))};
    // Without qop the response covers neither the count nor the client nonce, so neither is sent.
    if (!qop.isEmpty()) {
        parameters << "qop=" + Quoted("auth") << "nc=" + NonceCount(nc) << "cnonce=" + Quoted(sCnonce);
    }
    if (!opaque.isEmpty()) {
        parameters << "opaque=" + Quoted(opaque);
    }
    if (!algorithm.isEmpty()) {
        parameters << "algorithm=" + algorithm;  // a token, which a server that offers several needs to tell them apart
    }
    return parameters.join(", ");
}

QString DigestAuthenticationHeader::Response(const QString& sUserName, const QString& sPassword, std::uint32_t nc,
                                             const QString& sUri, const QString& sMethod,
                                             const QString& sCnonce) const {
    const auto known = AlgorithmOf(algorithm);
    if (!known) {
        throw Error(ErrorKind::Unsupported, "Unsupported digest authentication algorithm: " + algorithm);
    }
    // The first hash covers the user and password, the second the request. The final one joins
    // them with the nonce, and with qop also with the count, written exactly as in the nc
    // parameter.
    QString sHA1 = HashOf(*known, {sUserName, realm, sPassword});
    if (known->bSession) sHA1 = HashOf(*known, {sHA1, nonce, sCnonce});
    const QString sHA2 = HashOf(*known, {sMethod, sUri});
    return qop.isEmpty() ? HashOf(*known, {sHA1, nonce, sHA2})
                         : HashOf(*known, {sHA1, nonce, NonceCount(nc), sCnonce, "auth", sHA2});
}

// Backslashes are doubled first; in the other order, those added before quotes would be doubled
// too. The value a"b\c becomes "a\"b\\c".
QString DigestAuthenticationHeader::Quoted(QString sValue) {
    if (sValue.contains('\r') || sValue.contains('\n')) {
        throw Error(ErrorKind::InvalidArgument, "A Digest parameter must not hold a line break.");
    }
    return '"' + sValue.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

// 26 gives "0000001a". A 32-bit count never needs more than eight digits.
QString DigestAuthenticationHeader::NonceCount(std::uint32_t nc) {
    return QString::number(nc, 16).rightJustified(8, '0');
}
