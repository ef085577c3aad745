#include "cameras/CredentialRefusals.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/list/StoredSecrets.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace CredentialRefusals {
namespace {

constexpr int kRtspPort = 554;

// The settings hold an object by camera id: {"account": the keyed hash of the credentials, "text": what the user is
// told, "given up" where a path of the camera gave up with them, and "service" where the path that gave up is another
// service than that of the camera's address}. Earlier
// versions kept the count there too, under an unkeyed hash of host, user name and password, with "refused"; such an
// entry is taken over when its camera is first asked for, and then written in the new form.

QJsonObject Stored() {
    return QJsonDocument::fromJson(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).toUtf8()).object();
}

/// Changes the camera's entry as the settings hold it now. The app's windows and the tile-update task change the
/// entries of their cameras at once, so each change is made under a lock of their own.
void Change(const QUuid& gID, const std::function<void(QJsonObject& entries, const QString& sKey)>& change) {
    try {
        const FileLock lock(Folders::Config() + "/credential-refusals.lock");
        QJsonObject stored = Stored();
        const QJsonObject before = stored;
        change(stored, gID.toString(QUuid::WithoutBraces));
        if (stored == before) return;
        Utility::SetSettingValue(Settings::sRefusedLogInsKey,
                                 QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

/// A camera's address, which may come without a scheme, as a URL.
QUrl UrlOf(const QString& sAddress) {
    const QString sTrimmed = sAddress.trimmed();
    return QUrl(sTrimmed.contains("://") ? sTrimmed : "http://" + sTrimmed);
}

LogInRefusals::LogIn LogInOf(const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    return LogInRefusals::LogInOf(UrlOf(sAddress), sUserName, sPassword);
}

/// The key under which earlier versions counted the refusals of these credentials.
QString EarlierAccountOf(const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    const QString sTrimmed = sAddress.trimmed();
    const QString sHost = UrlOf(sAddress).host();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            ((sHost.isEmpty() ? sTrimmed : sHost).toLower() + '\n' + sUserName + '\n' + sPassword).toUtf8(),
            QCryptographicHash::Sha256)
            .toHex());
}

/// The camera's present credentials at the service noted in its entry, if that is another one than its address's.
LogInRefusals::LogIn NotedLogInOf(const QJsonObject& entry, const QString& sUserName, const QString& sPassword) {
    const QString sService = entry["service"].toString();
    if (sService.isEmpty()) return {};
    return LogInRefusals::LogInOf(QUrl(sService), sUserName, sPassword);
}

/// Takes over what an earlier version counted for the camera: its refusals go to the service of its address, where
/// they were made with the credentials that it still has; an entry of other credentials is dropped.
void TakeOverEarlierEntry(const QUuid& gID, const QString& sAddress, const QString& sUserName,
                          const QString& sPassword) {
    if (!Stored()[gID.toString(QUuid::WithoutBraces)].toObject().contains("refused")) return;
    Change(gID, [&](QJsonObject& entries, const QString& sKey) {
        const QJsonObject earlier = entries[sKey].toObject();
        if (!earlier.contains("refused")) return;  // taken over meanwhile
        const LogInRefusals::LogIn login = LogInOf(sAddress, sUserName, sPassword);
        if (earlier["account"].toString() != EarlierAccountOf(sAddress, sUserName, sPassword) || login.IsEmpty()) {
            entries.remove(sKey);
            return;
        }
        LogInRefusals::AddUpTo(login, earlier["refused"].toInt());
        entries.insert(sKey, QJsonObject{{"account", QString::fromLatin1(login.account)}, {"text", earlier["text"]}});
    });
}

/// The addresses that the camera's paths take with its credentials, as far as the record and the stream addresses
/// found for it tell: its own, its streams' (on the port that overrides theirs, and the HTTP server in front of an
/// RTSP tunnel where it streams through one), its snapshots', its talk-back's and the services that its ONVIF device
/// named. Nothing is assumed: a neighbour at another port of the same host is another camera. Any may be empty.
QList<QUrl> AddressesOf(const NVTInfo& camera) {
    QList<QUrl> addresses{UrlOf(camera.sAddress)};
    QList<QUrl> streams;
    if (camera.mvtTye == NVTType::RTSP) streams.append(UrlOf(camera.sAddress));
    if (const auto& device = camera.onvifDevice) {
        // The streams of an ONVIF camera are asked of the device, and those found are kept by profile.
        QStringList tokens{camera.sONVIFStreamingProfileToken};
        for (const auto& profile : device->aPofile) tokens.append(profile.token);
        for (const auto& profile : device->aMediaProfiles) tokens.append(profile.token);
        for (const QString& sToken : tokens) {
            for (const char* sTransport : {"UDP", "RTSP", "HTTP", "TCP"}) {
                const QString sStored = Utility::GetOrSetDefaultSettingValue(
                    Settings::StreamingURLKey(camera.sID(), sToken, sTransport), QString(""));
                if (!sStored.isEmpty()) streams.append(QUrl(StoredSecrets::OpenSecret(sStored)));
            }
        }
        addresses.append(QUrl(device->sSnapshotUri()));
        if (device->muSnapShot) addresses.append(QUrl(device->muSnapShot->Uri));
        for (const auto& [sProfile, sUri] : device->dictMediaUriHTTPStream) addresses.append(QUrl(sUri));
        for (const auto& service : device->services) addresses.append(QUrl(device->CorrecPortAndWAN(service.XAddr)));
        for (const QString& sService :
             {device->sDeviceXAddr(), device->sMediaServiceXAddr(), device->sMedia2ServiceXAddr(),
              device->sPTZServiceXAddr(), device->sImagingServiceXAddr()}) {
            addresses.append(QUrl(sService));
        }
    }
    const bool bTunnel = camera.transportProtocol == onvif::TransportProtocol::HTTP;
    for (QUrl stream : std::as_const(streams)) {
        if (stream.host().isEmpty()) continue;
        if (camera.iONVIF_RTSP_OverwritePort >= 0) stream.setPort(camera.iONVIF_RTSP_OverwritePort);
        addresses.append(stream);
        if (!bTunnel || stream.scheme() != "rtsp") continue;
        // The tunnel's HTTP server is the one on the stream's own port.
        QUrl tunnel = stream;
        tunnel.setPort(stream.port(kRtspPort));
        tunnel.setScheme("http");
        addresses.append(tunnel);
    }
    for (const QString& sAddress : {camera.sUriSnapshot, camera.sUriAudioOutput}) {
        if (!sAddress.trimmed().isEmpty()) addresses.append(UrlOf(sAddress));
    }
    return addresses;
}

/// What the user is told of credentials held back: refused, or without an answer.
QString TextOf(LogInRefusals::Hold hold, const QString& sNoted) {
    if (hold == LogInRefusals::Hold::Unanswered) {
        return XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_");
    }
    return sNoted.isEmpty() ? XRUtils::GetString("the_camera_refused_the_user_name_or_password_") : sNoted;
}

/// Gives the credentials their tries back at these services, each under the account of its host.
void ForgetAt(const QList<LogInRefusals::LogIn>& logins) {
    std::map<QByteArray, QStringList> byAccount;
    for (const auto& login : logins) {
        if (!login.IsEmpty() && !byAccount[login.account].contains(login.sService)) {
            byAccount[login.account].append(login.sService);
        }
    }
    for (const auto& [account, services] : byAccount) LogInRefusals::Forget(account, services);
}

}  // namespace

LogInRefusals::LogIn LogInOf(const NVTInfo& camera) {
    return LogInOf(camera.sAddress, camera.sUserName, camera.sPassword);
}

QList<LogInRefusals::LogIn> LogInsOf(const NVTInfo& camera) {
    QList<LogInRefusals::LogIn> logins;
    if (camera.sUserName.isEmpty()) return logins;
    for (const QUrl& address : AddressesOf(camera)) {
        if (address.host().isEmpty()) continue;
        const auto login = LogInRefusals::LogInOf(address, camera.sUserName, camera.sPassword);
        if (!logins.contains(login)) logins.append(login);
    }
    return logins;
}

void Note(const NVTInfo& camera, const QString& sText, const QString& sService, bool bGaveUp) {
    TakeOverEarlierEntry(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
    const LogInRefusals::LogIn login = LogInOf(camera);
    if (login.IsEmpty()) return;
    QJsonObject noted{{"account", QString::fromLatin1(login.account)}, {"text", sText}};
    if (bGaveUp) noted.insert("given up", true);
    if (!sService.isEmpty() && LogInRefusals::ServiceOf(QUrl(sService)) != login.sService) {
        noted.insert("service", LogInRefusals::ServiceOf(QUrl(sService)));
    }
    // The refusals were counted where the path asked; what the user is told is all that is kept here.
    if (Stored()[camera.gID.toString(QUuid::WithoutBraces)].toObject() == noted) return;
    PCLUtility::AddLog("Not asking " + camera.sName + " again until its credentials change: " + sText);
    Change(camera.gID, [&](QJsonObject& entries, const QString& sKey) { entries.insert(sKey, noted); });
}

QString Of(const NVTInfo& camera) {
    return Of(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword);
}

QString OfSomePath(const NVTInfo& camera) {
    if (QString sText = Of(camera); !sText.isNull()) return sText;
    LogInRefusals::Hold hold = LogInRefusals::Hold::None;
    for (const auto& login : LogInsOf(camera)) {
        // A refusal anywhere is what the user can mend, so it is told before a silence.
        const auto held = LogInRefusals::HoldOf(login);
        if (held == LogInRefusals::Hold::Refused || hold == LogInRefusals::Hold::None) hold = held;
    }
    return hold == LogInRefusals::Hold::None ? QString() : TextOf(hold, {});
}

namespace {

/// Why the credentials stand held back, and the text noted with them.
std::pair<LogInRefusals::Hold, QString> HoldAndNoteOf(const QUuid& gID, const QString& sAddress,
                                                      const QString& sUserName, const QString& sPassword) {
    TakeOverEarlierEntry(gID, sAddress, sUserName, sPassword);
    const LogInRefusals::LogIn login = LogInOf(sAddress, sUserName, sPassword);
    if (login.IsEmpty()) return {LogInRefusals::Hold::None, {}};
    const QJsonObject entry = Stored()[gID.toString(QUuid::WithoutBraces)].toObject();
    const bool bNoted = entry["account"].toString() == QString::fromLatin1(login.account);
    LogInRefusals::Hold hold = LogInRefusals::HoldOf(login);
    // Its address may have taken the credentials, while the path that gave up with them is still held back.
    if (hold == LogInRefusals::Hold::None && bNoted) {
        const auto elsewhere = NotedLogInOf(entry, sUserName, sPassword);
        const auto& noted = elsewhere.IsEmpty() ? login : elsewhere;
        hold = LogInRefusals::HoldOf(noted);
        // A path sends a refused password once and gives up, before the account has had its refusals: the camera is
        // not asked again until the user asks, unless a path of it has taken the credentials since. What an earlier
        // version counted is only counted.
        if (hold == LogInRefusals::Hold::None && entry["given up"].toBool() && !LogInRefusals::IsAccepted(noted)) {
            hold = LogInRefusals::Hold::Refused;
        }
    }
    return {hold, bNoted ? entry["text"].toString() : QString()};
}

}  // namespace

QString Of(const QUuid& gID, const QString& sAddress, const QString& sUserName, const QString& sPassword) {
    const auto [hold, sNoted] = HoldAndNoteOf(gID, sAddress, sUserName, sPassword);
    return hold == LogInRefusals::Hold::None ? QString() : TextOf(hold, sNoted);
}

LogInRefusals::Hold HoldOf(const NVTInfo& camera) {
    return HoldAndNoteOf(camera.gID, camera.sAddress, camera.sUserName, camera.sPassword).first;
}

void Forget(const NVTInfo& camera, const QList<QUrl>& used) {
    QList<LogInRefusals::LogIn> logins = LogInsOf(camera);
    // The service noted with the refusal, and those that the caller saw the camera's paths take.
    QList<QUrl> also = used;
    const QJsonObject entry = Stored()[camera.gID.toString(QUuid::WithoutBraces)].toObject();
    if (entry["account"].toString() == QString::fromLatin1(LogInOf(camera).account) && entry.contains("service")) {
        also.append(QUrl(entry["service"].toString()));
    }
    for (QUrl address : std::as_const(also)) {
        if (address.host().isEmpty()) continue;
        logins.append(LogInRefusals::LogInOf(address, camera.sUserName, camera.sPassword));
        if (address.scheme() == "rtsp" && camera.iONVIF_RTSP_OverwritePort >= 0) {
            address.setPort(camera.iONVIF_RTSP_OverwritePort);
            logins.append(LogInRefusals::LogInOf(address, camera.sUserName, camera.sPassword));
        }
    }
    ForgetAt(logins);
    Drop(camera.gID);
}

void Drop(const QUuid& gID) {
    Change(gID, [](QJsonObject& entries, const QString& sKey) { entries.remove(sKey); });
}

}  // namespace CredentialRefusals
