#pragma once

#include "platform/DigestAuthenticationHeader.h"
#include "platform/MD5Core.h"

#include <QString>
#include <QUrl>

#include <cstdint>

/// Digest authentication for those who write their own requests (RTSP, talk-back). platform/Http.h does it by itself.
namespace Utility {

/// What follows "Authorization: Digest " in a request for `uri`; a null text for an empty address. Throws when the
/// challenge does not offer the quality of protection "auth", or a value holds a line break.
QString DigestAuthValue(const QString& sUserName, const QString& sPassword, const DigestAuthenticationHeader& challenge,
                        std::uint32_t nc, const QUrl& uri, const QString& sMethod);

/// "Authorization: Digest " and that value, without a line break.
QString DigestAuthHeader(const QString& sUserName, const QString& sPassword,
                         const DigestAuthenticationHeader& challenge, std::uint32_t nc, const QUrl& uri,
                         const QString& sMethod);

/// A line break and the header line, from a challenge's single values and a path that is used as it stands.
QString DigestAuthHeader(const QString& sUserName, const QString& sPassword, const QString& sRealm,
                         const QString& sNonce, const QString& sQop, std::uint32_t nc, const QString& sPath,
                         const QString& sMethod);

/// The same for a challenge without a quality of protection.
QString DigestAuthHeader(const QString& sUserName, const QString& sPassword, const QString& sRealm,
                         const QString& sNonce, const QString& sPath, const QString& sMethod);

}  // namespace Utility

namespace PCLUtility {

/// The value of a challenge's parameter, without its quotes; empty when it is absent.
inline QString getParamValue(const QString& sHeader, const QString& sName) {
    return DigestAuthenticationHeader::Parameter(sHeader, sName);
}

}  // namespace PCLUtility
