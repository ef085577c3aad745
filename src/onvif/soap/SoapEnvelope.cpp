/*
 * Builds the SOAP request text in two stages. The parameters first become the operation's element,
 * which holds neither credentials nor time and can therefore be sent again. The envelope is then
 * put around that text, with an action header and, given a token, a newly computed WS-Security
 * header. Nothing is kept between calls, so wrapping the same body again yields a new nonce and
 * digest.
 */
#include "onvif/soap/SoapEnvelope.h"

#include <QCryptographicHash>

#include "onvif/schema/Namespaces.h"
#include "onvif/schema/XmlCodec.h"
#include "platform/Aes.h"

namespace onvif {
namespace {

// %1 takes the finished header markup and %2 the finished body. Both go in unescaped, so their
// builders must have escaped any text already.
constexpr QLatin1String kEnvelope(
    R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Header>%1</s:Header>)"
    R"(<s:Body xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
    R"(%2</s:Body></s:Envelope>)");

/// %1 begins the addresses of WS-Security; then come user name, digest, nonce and stamp.
constexpr QLatin1String kSecurity(
    R"(<Security xmlns="%1-wssecurity-secext-1.0.xsd"><UsernameToken xmlns="%1-wssecurity-secext-1.0.xsd">)"
    R"(<Username>%2</Username>)"
    R"(<Password Type="%1-username-token-profile-1.0#PasswordDigest">%3</Password>)"
    R"(<Nonce EncodingType="%1-soap-message-security-1.0#Base64Binary">%4</Nonce>)"
    R"(<Created xmlns="%1-wssecurity-utility-1.0.xsd">%5</Created>)"
    R"(</UsernameToken></Security>)");
constexpr QLatin1String kSecurityRoot("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss");

constexpr int kNonceBytes = 16;

// The digest is the Base64 of SHA-1 over nonce, stamp and password, in that order. The raw nonce
// bytes are hashed, while the header carries their Base64 form, 24 characters for 16 bytes. The
// device repeats the sum from the header, so the hashed stamp and the sent one must be the same
// string.
QString SecurityHeader(const UsernameToken& token) {
    RefuseForbidden(token.sUserName, "The user name");
    const QByteArray nonce = Aes::RandomBytes(kNonceBytes);
    const QString sCreated = token.dtCreated.toUTC().toString(Qt::ISODate);
    const QByteArray digest =
        QCryptographicHash::hash(nonce + sCreated.toUtf8() + token.sPassword.toUtf8(), QCryptographicHash::Sha1);
    return kSecurity.arg(kSecurityRoot, EscapeXml(token.sUserName), QLatin1String(digest.toBase64()),
                         QLatin1String(nonce.toBase64()), sCreated);
}

QString ActionHeader(const QString& sAction) {
    return XmlElement{
        .sName = "Action", .sNamespace = ns::wsa, .sText = sAction, .attributes = {{"mustUnderstand", "1"}}}
        .ToXml();
}

/// A head without a zoom lens refuses a move that mentions zoom at all, even at the speed zero.
void DropZeroZoom(XmlElement& velocity) {
    // The comparison is textual and looks at the first attribute alone: "0" drops the element,
    // "0.5" keeps it, and so does having no attributes.
    std::erase_if(velocity.children, [](const XmlElement& child) {
        return child.sName == u"Zoom" && !child.attributes.empty() && child.attributes.front().sValue == u"0";
    });
}

void AddSOAPParameter(XmlElement& request, const SoapParam& param) {
    if (!param.sName.endsWith(QLatin1String("Request"))) {
        WriteXml(request, param.sName, request.sNamespace, param.oParam);
        return;
    }
    // The record is written into a scratch element and its members are moved up, so that they
    // become direct children of the operation and the record's own name is never sent.
    XmlElement wrapper;
    WriteXml(wrapper, param.sName, request.sNamespace, param.oParam);
    for (XmlElement& record : wrapper.children) {
        for (XmlElement& member : record.children) {
            if (member.sName == u"Velocity") DropZeroZoom(member);
            request.children.push_back(std::move(member));
        }
    }
}

}  // namespace

QString SoapAction(QLatin1String sNameSpace, QLatin1String sMethodName) {
    return QString(sNameSpace) + '/' + sMethodName;
}

// Parameters appear in the order of `spList`, which matters to a device that validates against a
// schema sequence.
QString CreateRequestBody(QLatin1String sNameSpace, QLatin1String sMethodName, std::span<const SoapParam> spList) {
    XmlElement request{sMethodName, sNameSpace};
    for (const SoapParam& param : spList) AddSOAPParameter(request, param);
    return request.ToXml();
}

// A null `token` leaves the action as the only header.
QString CreateSoapEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName, const QString& sBody,
                           const UsernameToken* token) {
    // A valid stamp needs the device's time, so the request for that time cannot carry one.
    if (sMethodName == QLatin1String("GetSystemDateAndTime")) return kEnvelope.arg("", sBody);
    const QString sAction = ActionHeader(SoapAction(sNameSpace, sMethodName));
    return kEnvelope.arg(token ? sAction + SecurityHeader(*token) : sAction, sBody);
}

QString CreateSoapEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName, std::span<const SoapParam> spList,
                           const UsernameToken& token) {
    return CreateSoapEnvelope(sNameSpace, sMethodName, CreateRequestBody(sNameSpace, sMethodName, spList), &token);
}

// The parameter list is empty, so this suits operations that need no arguments.
QString CreateAnonymousEnvelope(QLatin1String sNameSpace, QLatin1String sMethodName) {
    return CreateSoapEnvelope(sNameSpace, sMethodName, CreateRequestBody(sNameSpace, sMethodName, {}), nullptr);
}

}  // namespace onvif
