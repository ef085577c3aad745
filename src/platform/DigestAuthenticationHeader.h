#pragma once

#include <QString>

#include <cstdint>

/// A Digest challenge (RFC 7616) and the answer to it, with MD5 or SHA-256 and their session forms. An absent parameter
/// is empty.
struct DigestAuthenticationHeader {
    QString realm{};
    QString domain{};
    QString nonce{};
    QString opaque{};
    QString stale{};
    QString algorithm{};
    QString qop{};

    /// Reads the parameters out of a WWW-Authenticate value.
    static DigestAuthenticationHeader Parse(const QString& sChallenge);
    /// The value of one parameter, without its quotes; empty when it is absent.
    static QString Parameter(const QString& sChallenge, const QString& sName);

    /// Seven lines, one for each parameter.
    QString ToString() const;

    /// How strong an answer to the challenge is: 0 when it cannot be answered, 1 for MD5, 2 for SHA-256. An answer
    /// takes "auth" or no quality of protection; a session form needs "auth".
    int Strength() const;
    bool IsAnswerable() const { return Strength() > 0; }
    /// Whether the algorithm is a session form, whose key is made once from the first client nonce.
    bool IsSession() const;

    /// What follows "Authorization: Digest " in a request whose request line names `sUri`. An empty client nonce is
    /// made up anew; a session form gives the one that its key was made from. Throws when the challenge does not offer
    /// "auth", or a value holds a line break.
    QString Answer(const QString& sUserName, const QString& sPassword, std::uint32_t nc, const QString& sUri,
                   const QString& sMethod, QString sCnonce = {}) const;
    /// The "response" parameter alone, in lower case.
    QString Response(const QString& sUserName, const QString& sPassword, std::uint32_t nc, const QString& sUri,
                     const QString& sMethod, const QString& sCnonce) const;

    /// A parameter value in quotes, with quotes and backslashes escaped. Throws when it holds a line break.
    static QString Quoted(QString sValue);
    /// The nonce count as eight hexadecimal digits.
    static QString NonceCount(std::uint32_t nc);
};
