#include "platform/DigestAuthenticationHeader.h"

#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/MD5Core.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

QString HashOf(const QStringList& parts) {
    return MD5Core::GetHashString(parts.join(':')).toLower();
}

bool OffersAuth(const QString& sQop) {
    return std::ranges::any_of(sQop.split(','), [](const QString& sOption) { return sOption.trimmed() == "auth"; });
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
    for (const QRegularExpressionMatch& match : parameter.globalMatch(sChallenge)) {
        if (match.capturedView(1) == sName) {
            return match.capturedStart(2) >= 0 ? match.captured(2).replace(escape, "\\1") : match.captured(3);
        }
    }
    return {};
}

QString DigestAuthenticationHeader::ToString() const {
    return QString("Realm: %1\r\ndomain: %2\r\nnonce: %3\r\nopaque: %4\r\nstale: %5\r\nalgorithm: %6\r\nqop: %7\r\n")
        .arg(realm, domain, nonce, opaque, stale, algorithm, qop);
}

bool DigestAuthenticationHeader::IsAnswerable() const {
    return (algorithm.isEmpty() || algorithm.toUpper() == "MD5") && (qop.isEmpty() || OffersAuth(qop));
}

QString DigestAuthenticationHeader::Answer(const QString& sUserName, const QString& sPassword, std::uint32_t nc,
                                           const QString& sUri, const QString& sMethod, QString sCnonce) const {
    if (!qop.isEmpty() && !OffersAuth(qop)) {
        throw Error(ErrorKind::Unsupported, "DigestAuthValue not implemented for qop=" + qop);
    }
    if (sCnonce.isEmpty()) {
        sCnonce = QString::fromLatin1(Aes::RandomBytes(8).toHex());
    }
    QStringList parameters{"username=" + Quoted(sUserName), "realm=" + Quoted(realm), "nonce=" + Quoted(nonce),
                           "uri=" + Quoted(sUri),
                           "response=" + Quoted(Response(sUserName, sPassword, nc, sUri, sMethod, sCnonce))};
    if (!qop.isEmpty()) {
        parameters << "qop=" + Quoted("auth") << "nc=" + NonceCount(nc) << "cnonce=" + Quoted(sCnonce);
    }
    if (!opaque.isEmpty()) {
        parameters << "opaque=" + Quoted(opaque);
    }
    return parameters.join(", ");
}

QString DigestAuthenticationHeader::Response(const QString& sUserName, const QString& sPassword, std::uint32_t nc,
                                             const QString& sUri, const QString& sMethod,
                                             const QString& sCnonce) const {
    const QString sHA1 = HashOf({sUserName, realm, sPassword});
    const QString sHA2 = HashOf({sMethod, sUri});
    return qop.isEmpty() ? HashOf({sHA1, nonce, sHA2}) : HashOf({sHA1, nonce, NonceCount(nc), sCnonce, "auth", sHA2});
}

QString DigestAuthenticationHeader::Quoted(QString sValue) {
    if (sValue.contains('\r') || sValue.contains('\n')) {
        throw Error(ErrorKind::InvalidArgument, "A Digest parameter must not hold a line break.");
    }
    return '"' + sValue.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

QString DigestAuthenticationHeader::NonceCount(std::uint32_t nc) {
    return QString::number(nc, 16).toUpper().rightJustified(8, '0');
}
