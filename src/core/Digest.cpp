#include "core/Digest.h"

#include "core/Text.h"
#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/HttpMessage.h"

QString Utility::DigestAuthValue(const QString& sUserName, const QString& sPassword,
                                 const DigestAuthenticationHeader& challenge, std::uint32_t nc, const QUrl& uri,
                                 const QString& sMethod) {
    if (uri.isEmpty()) {
        return {};
    }
    return challenge.Answer(sUserName, sPassword, nc, QString::fromLatin1(Http::RequestTarget(uri)), sMethod);
}

QString Utility::DigestAuthHeader(const QString& sUserName, const QString& sPassword,
                                  const DigestAuthenticationHeader& challenge, std::uint32_t nc, const QUrl& uri,
                                  const QString& sMethod) {
    return "Authorization: Digest " + DigestAuthValue(sUserName, sPassword, challenge, nc, uri, sMethod);
}

QString Utility::DigestAuthHeader(const QString& sUserName, const QString& sPassword, const QString& sRealm,
                                  const QString& sNonce, const QString& sQop, std::uint32_t nc, const QString& sPath,
                                  const QString& sMethod) {
    using Challenge = DigestAuthenticationHeader;
    if (!sQop.isEmpty() && sQop != "auth") {
        throw Error(ErrorKind::Unsupported, (sQop == "auth,auth-int" ? "Unsupported digest authentication qop: "
                                                                     : "DigestAuthHeader not implemented for qop=") +
                                                sQop);
    }
    const Challenge challenge{.realm = sRealm, .nonce = sNonce, .qop = sQop};
    const QString sCnonce = QString::fromLatin1(Aes::RandomBytes(16).toHex().toUpper());
    const QString sResponse = challenge.Response(sUserName, sPassword, nc, sPath, sMethod, sCnonce);

    QStringList parameters{"username=" + Challenge::Quoted(sUserName), "realm=" + Challenge::Quoted(sRealm),
                           "nonce=" + Challenge::Quoted(sNonce), "uri=" + Challenge::Quoted(sPath)};
    if (!sQop.isEmpty()) {
        parameters << "qop=" + sQop << "nc=" + Challenge::NonceCount(nc) << "cnonce=" + Challenge::Quoted(sCnonce);
    }
    parameters << "response=" + Challenge::Quoted(sResponse);
    return NL + "Authorization: Digest " + parameters.join(", ");
}

QString Utility::DigestAuthHeader(const QString& sUserName, const QString& sPassword, const QString& sRealm,
                                  const QString& sNonce, const QString& sPath, const QString& sMethod) {
    return DigestAuthHeader(sUserName, sPassword, sRealm, sNonce, {}, 0, sPath, sMethod);
}
