#include "cameras/discovery/DiscoveryMessages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>

namespace {

constexpr char kProbe[] = R"(<?xml version="1.0" encoding="utf-8" ?>
<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing">
  <s:Header>
    <a:Action s:mustUnderstand="1">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>
    <a:MessageID>uuid:{id}</a:MessageID>
    <a:ReplyTo>
      <a:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:Address>
    </a:ReplyTo>
    <a:To s:mustUnderstand="1">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>
  </s:Header>
  <s:Body>
    <Probe xmlns="http://schemas.xmlsoap.org/ws/2005/04/discovery">
      <d:Types xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:dp0="http://www.onvif.org/ver10/network/wsdl">dp0:NetworkVideoTransmitter</d:Types>
    </Probe>
  </s:Body>
</s:Envelope>)";

constexpr char kResolve[] = R"(<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery">
  <soap:Header>
    <wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>
    <wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Resolve</wsa:Action>
    <wsa:MessageID>urn:uuid:29206488-217f-4a1d-83c7-da156409aec8</wsa:MessageID>
  </soap:Header>
  <soap:Body>
    <wsd:Resolve>
      <wsa:EndpointReference>
        <wsa:Address>urn:uuid:1c852a4d-b800-1f08-abcd-6cc21717ea2a</wsa:Address>
      </wsa:EndpointReference>
    </wsd:Resolve>
  </soap:Body>
</soap:Envelope>)";

constexpr QStringView kAddressingNamespace = u"http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr QStringView kDiscoveryNamespace = u"http://schemas.xmlsoap.org/ws/2005/04/discovery";

QByteArray WithCrLf(QByteArray message) {
    return message.replace("\n", "\r\n");
}

/// What a device keeps of one text, and of the items of one list: a real camera needs a fraction of it, and a listed
/// device must stay small when a flood of hostile ones answers.
constexpr qsizetype kLongestText = 128;
constexpr qsizetype kMostItems = 32;

QString Bounded(const QString& sText) {
    return sText.size() <= kLongestText ? sText : sText.first(kLongestText - 1) + u'\u2026';
}

/// The items of an XML list, which cameras also spread over several lines.
QStringList SplitList(const QString& sList) {
    static const QRegularExpression blanks(QStringLiteral("[ \t\r\n]+"));
    return sList.split(blanks, Qt::SkipEmptyParts);
}

/// The beginning of a list that is only shown.
QStringList SplitBoundedList(const QString& sList) {
    QStringList items = SplitList(sList);
    if (items.size() > kMostItems) items.resize(kMostItems);
    for (QString& sItem : items) sItem = Bounded(sItem);
    return items;
}

/// Whether an address text is too long to be a camera's. Shorter ones are kept whole, since the camera is added at
/// one of the addresses, and the text tells devices apart.
bool IsTooLong(const QString& sAddress) {
    constexpr qsizetype kLongestAddresses = 1024;
    return sAddress.size() > kLongestAddresses;
}

/// Undoes the damage that some cameras' answers carry.
QString Repair(QStringView answer) {
    const auto isPadding = [](QChar c) { return c == u'\0' || c == u'}'; };
    while (!answer.isEmpty() && isPadding(answer.front())) answer = answer.sliced(1);
    while (!answer.isEmpty() && isPadding(answer.back())) answer.chop(1);

    static const QRegularExpression emptyDeclaration(QStringLiteral(R"(xmlns:[\w.-]{0,64}=(''|""))"));
    return answer.trimmed()
        .toString()
        .replace("xml:space=\"preserve\">", ">")
        .replace(">SOAP-ENV:Body>", "><SOAP-ENV:Body>")
        .remove(emptyDeclaration);
}

/// The texts of the four elements that describe a match.
struct Match {
    QString sTypes;
    QString sAddress;
    QString sXAddrs;
    QString sScopes;
};

/// Takes the first element of each name, wherever it is. Nothing when one is missing or the text is not XML.
std::optional<Match> ReadMatch(const QString& sXml) {
    struct Wanted {
        QStringView namespaceUri;
        QStringView name;
        QString Match::* text;
        bool bFound = false;
    };
    std::array wanted{
        Wanted{kDiscoveryNamespace, u"Types", &Match::sTypes},
        Wanted{kAddressingNamespace, u"Address", &Match::sAddress},
        Wanted{kDiscoveryNamespace, u"XAddrs", &Match::sXAddrs},
        Wanted{kDiscoveryNamespace, u"Scopes", &Match::sScopes},
    };

    Match match;
    QXmlStreamReader reader(sXml);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) return std::nullopt;  // SOAP has none, and its entities could be huge
        if (token != QXmlStreamReader::StartElement) continue;
        const auto element = std::ranges::find_if(wanted, [&](const Wanted& w) {
            return !w.bFound && reader.name() == w.name && reader.namespaceUri() == w.namespaceUri;
        });
        if (element == wanted.end()) continue;
        match.*element->text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        element->bFound = true;
    }
    if (reader.hasError() || !std::ranges::all_of(wanted, &Wanted::bFound)) return std::nullopt;
    return match;
}

void ApplyScope(DiscoveredDevice& device, QString sScope) {
    sScope.replace("%20", " ");
    const auto after = [&](const char* prefix) { return sScope.remove(prefix, Qt::CaseInsensitive); };
    if (sScope.contains("onvif://www.onvif.org/name/", Qt::CaseInsensitive)) {
        device.sName = after("onvif://www.onvif.org/name/");
    } else if (sScope.contains("onvif://www.onvif.org/type/video_encoder")) {
        device.listType.append(after("onvif://www.onvif.org/type/"));
    } else if (sScope.contains("onvif://www.onvif.org/hardware/")) {
        device.sHardware = after("onvif://www.onvif.org/hardware/");
    } else if (sScope.contains("onvif://www.onvif.org/location/")) {
        device.sLocation = after("onvif://www.onvif.org/location/");
    }
}

std::optional<DiscoveredDevice> ParseSoapAnswer(const QString& sAnswer) {
    const auto match = ReadMatch(Repair(sAnswer));
    if (!match || !match->sTypes.contains("networkvideotransmitter", Qt::CaseInsensitive)) return std::nullopt;

    if (IsTooLong(match->sAddress) || IsTooLong(match->sXAddrs)) return std::nullopt;

    DiscoveredDevice device;
    device.asTypes = SplitBoundedList(match->sTypes);
    device.sEndpointReferenceAddress = match->sAddress;
    device.sxAddresses = match->sXAddrs;
    device.asAddresses = SplitList(match->sXAddrs);
    device.asScopes = SplitBoundedList(match->sScopes);
    for (const QString& sScope : std::as_const(device.asScopes)) ApplyScope(device, sScope);
    if (device.asAddresses.isEmpty()) return std::nullopt;
    return device;
}

/// The phone-camera app answers {"Type":..., "Ver":..., "DeviceName":..., "IP":...}.
std::optional<DiscoveredDevice> ParseQuarnelAnswer(const QByteArray& datagram) {
    const QJsonObject answer = QJsonDocument::fromJson(datagram).object();
    DiscoveredDevice device;
    device.sxAddresses = answer["IP"].toString();
    device.asAddresses = SplitList(device.sxAddresses);
    device.sHardware = Bounded(answer["DeviceName"].toString());
    device.sName = "Quarnel " + device.sHardware;
    if (device.sxAddresses.isEmpty() || IsTooLong(device.sxAddresses)) return std::nullopt;
    return device;
}

}  // namespace

QByteArray MakeProbeMessage() {
    return WithCrLf(kProbe).replace("{id}", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
}

QByteArray MakeResolveMessage() {
    return WithCrLf(kResolve);
}

std::optional<DiscoveredDevice> ParseDiscoveryAnswer(const QByteArray& datagram) {
    if (datagram.contains("not implemented")) return std::nullopt;
    if (datagram.contains("Quarnel")) return ParseQuarnelAnswer(datagram);
    return ParseSoapAnswer(QString::fromUtf8(datagram.constData(), datagram.size()));
}
