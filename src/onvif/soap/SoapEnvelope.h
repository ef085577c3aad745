#pragma once

#include <span>

#include "onvif/soap/Operation.h"

namespace onvif {

/// What goes into a WS-Security user-name token. The password itself is never sent, only a digest.
struct UsernameToken {
    QString sUserName;
    QString sPassword;
    QDateTime dtCreated;  ///< By the device's clock.
};

/// The value of the WS-Addressing action and of the SOAPAction header.
QString SoapAction(QLatin1String sNameSpace, QLatin1String sMethodName);

/// The operation's element with its parameters, which a request carries in its body. Throws as `CreateSoapEnvelope`.
QString CreateRequestBody(QLatin1String sNameSpace, QLatin1String sMethodName, std::span<const SoapParam> spList);
/// The SOAP 1.2 request around such a body, with a fresh nonce; without a user-name token where `token` is null.
QString CreateSoapEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName, const QString& sBody,
                           const UsernameToken* token);
/// The SOAP 1.2 request for an operation, with a fresh nonce. Throws an `Error` for a value that has no XML form, an
/// `XmlError` for a text with a character that XML cannot carry, which a device would refuse the request for.
QString CreateSoapEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName, std::span<const SoapParam> spList,
                           const UsernameToken& token);
/// The same request without a user-name token, as to learn what a device answers to anyone.
QString CreateAnonymousEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName);

}  // namespace onvif
