#include "onvif/soap/SoapAnswer.h"

#include "core/Text.h"
#include "onvif/schema/XmlCodec.h"
#include "onvif/soap/MalformedAnswer.h"

namespace onvif {
namespace {

std::optional<XmlElement> ParseAnswer(QString& sResponse, const QString& sMethodName, Trouble& trouble) {
    // Some cameras name an audio encoding that the schema lacks, and some leave a control character in a text.
    sResponse.replace("Encoding>AMR</", "Encoding>AAC</").remove(QChar(0x06));
    // Some send their whole buffer, padded with zeros.
    while (sResponse.endsWith(QChar(0))) sResponse.chop(1);
    // An answer may be large. While it is parsed, only its UTF-8 is kept, which takes half the memory.
    const QByteArray utf8 = sResponse.toUtf8();
    sResponse.clear();
    try {
        return ParseUtf8Envelope(utf8);
    } catch (const XmlError& failure) {
        sResponse = QString::fromUtf8(utf8);
        return GetResponseFromMalformedMessage(sResponse, sMethodName, failure, trouble);
    }
}

bool HasResponseElement(const XmlElement& envelope, const QString& sMethodName) {
    const XmlElement* body = envelope.Child("Body");
    return body && body->Find(QString(sMethodName + "Response"));
}

/// The faults that a WS-Security layer answers a token that it does not take with.
constexpr QStringView kSecurityFaults[] = {u"FailedAuthentication", u"InvalidSecurityToken", u"InvalidSecurity"};

/// Whether a fault code names a refusal of the credentials: ONVIF's "ter:NotAuthorized" or SOAP 1.1's dotted
/// "Client.NotAuthorized", or one of WS-Security's, in whatever prefix.
bool NamesNotAuthorized(const XmlElement* value) {
    if (!value) return false;
    const QString sCode = value->Text().trimmed().section(':', -1);
    return sCode == u"NotAuthorized" || sCode.endsWith(u".NotAuthorized") ||
           std::ranges::find(kSecurityFaults, QStringView(sCode)) != std::end(kSecurityFaults);
}

/// A fault's subcodes may nest, and any of them may be the one that names the refusal. Some devices put it in the
/// place of the code, and SOAP 1.1 has a fault code alone.
bool IsNotAuthorized(const XmlElement& fault) {
    if (NamesNotAuthorized(fault.Child("faultcode"))) return true;
    for (const XmlElement* code = fault.Child("Code"); code; code = code->Child("Subcode")) {
        if (NamesNotAuthorized(code->Child("Value"))) return true;
    }
    return false;
}

Verdict VerdictOf(const XmlElement& envelope, const QString& sMethodName) {
    if (HasResponseElement(envelope, sMethodName)) return Verdict::Answered;
    const XmlElement* body = envelope.Child("Body");
    const XmlElement* fault = body ? body->Child("Fault") : nullptr;
    if (!fault) return Verdict::None;
    return IsNotAuthorized(*fault) ? Verdict::NotAuthorized : Verdict::Fault;
}

void NoteUnreadable(const Error& failure, const QString& sQuoted, const QString& sMethodName, Kind resultKind,
                    Trouble& trouble) {
    trouble.failure = failure;
    if (resultKind != Kind::Record) return;
    trouble.errorTexts.append("InvalidOperationException from TryBackupDesrialization() for method " + sMethodName);
    // Nonsense from a clock that was never set is common, and callers go on with this machine's time.
    if (sMethodName != u"GetSystemDateAndTime") {
        trouble.sReport = "InvalidOperationException from CallSOAPServiceONVIFResponse() for method " + sMethodName +
                          NL + "Response:" + NL + sQuoted;
    }
}

}  // namespace

bool ReadAnswer(QString sResponse, const Operation& operation, MutableRef result, Trouble& trouble, Verdict* verdict,
                bool* bSoap) {
    const QString sMethodName = operation.sName;
    const QString sQuoted = sResponse.left(kMaxQuotedCharacters);
    // A refusal in a broken envelope is still a refusal.
    const bool bMentionsRefusal =
        verdict &&
        (sResponse.contains(u"NotAuthorized") ||
         std::ranges::any_of(kSecurityFaults, [&](QStringView sFault) { return sResponse.contains(sFault); }));
    const std::optional<XmlElement> envelope = ParseAnswer(sResponse, sMethodName, trouble);
    if (verdict) {
        *verdict =
            envelope ? VerdictOf(*envelope, sMethodName) : (bMentionsRefusal ? Verdict::NotAuthorized : Verdict::None);
    }
    if (bSoap) *bSoap = envelope && envelope->Child("Body");
    if (!envelope) return false;

    if (operation.sResultElement.isEmpty()) {
        *static_cast<bool*>(result.Add()) = HasResponseElement(*envelope, sMethodName);
        return true;
    }
    const XmlElement* wanted = envelope->Find(operation.sResultElement);
    if (!wanted) {
        trouble.errorTexts.append("xeResponseParameter is null for " + sMethodName + "Async");
        return false;
    }
    try {
        ReadXml(*wanted, result);
        return true;
    } catch (const Error& failure) {
        NoteUnreadable(failure, sQuoted, sMethodName, result.field.type->kind, trouble);
        return false;
    }
}

}  // namespace onvif
