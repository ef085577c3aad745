#include "cameras/list/StoredSecrets.h"

#include <QRegularExpression>

#include "core/Json.h"
#include "core/Masking.h"
#include "platform/DataProtection.h"

namespace StoredSecrets {
namespace {

/// Not left to `QUrl`: people type passwords with "/", "#" or "@" unescaped, and such an address holds one no less.
bool HoldsPassword(const QString& sAddress) {
    static const QRegularExpression userInformation(QStringLiteral(R"(^(?:\s*+[\w+.-]++://)?+[^/:]*+:.*@)"));
    if (userInformation.match(sAddress).hasMatch()) return true;

    // Many cameras take it as a parameter instead.
    const QString sFromHost = sAddress.section('@', -1);
    return PCLUtility::MaskSecrets(sFromHost) != sFromHost;
}

/// A member of a camera record that can hold a secret.
struct Place {
    std::string sPointer;
    bool bIsAddress;
    Json& value;
};

std::vector<Place> PlacesIn(Json& record) {
    std::vector<Place> places;
    const auto add = [&](const std::string& sPointer, bool bIsAddress) {
        const Json::json_pointer pointer(sPointer);
        if (record.contains(pointer)) places.push_back({sPointer, bIsAddress, record.at(pointer)});
    };
    add("/sPassword", false);
    for (const char* address : {"/sAddress", "/sUriSnapshot", "/sUriAudioOutput", "/onvifDevice/sAddress",
                                "/onvifDevice/sSnapshotUri", "/onvifDevice/muSnapShot/Uri"}) {
        add(address, true);
    }
    for (std::size_t i = 0; i < JsonMember(record, "listCustomCommands").size(); ++i) {
        add("/listCustomCommands/" + std::to_string(i) + "/sCommand", true);
    }
    return places;
}

QString TextIn(const Place& place) {
    return place.value.is_string() ? place.value.get<QString>() : QString();
}

}  // namespace

QString ProtectAddress(const QString& sAddress) {
    // A text that merely looks protected would otherwise be lost when it is read back.
    const bool bProtect = HoldsPassword(sAddress) || DataProtection::IsProtected(sAddress);
    return bProtect ? DataProtection::Protect(sAddress) : sAddress;
}

QString OpenSecret(const QString& sStored) {
    return DataProtection::IsProtected(sStored) ? DataProtection::Unprotect(sStored).value_or(QString()) : sStored;
}

void ProtectRecord(Json& record, const Unopened& unopened) {
    for (const Place& place : PlacesIn(record)) {
        if (const QString sText = TextIn(place); !sText.isEmpty()) {
            place.value = place.bIsAddress ? ProtectAddress(sText) : DataProtection::Protect(sText);
        } else if (const auto kept = unopened.find(place.sPointer); kept != unopened.end()) {
            place.value = kept->second;
        }
    }
}

void StripRecord(Json& record) {
    static const QRegularExpression userInformation(QStringLiteral(R"(^(\s*+[\w+.-]++://)?+(?:[^/:]*+:.*@|[^/]*@))"));
    for (const Place& place : PlacesIn(record)) {
        if (!place.bIsAddress) {
            place.value = "";
        } else if (QString sAddress = TextIn(place); !sAddress.isEmpty()) {
            place.value = PCLUtility::MaskSecrets(sAddress.replace(userInformation, "\\1"));
        }
    }
}

Unopened OpenRecord(Json& record) {
    Unopened unopened;
    for (const Place& place : PlacesIn(record)) {
        const QString sStored = TextIn(place);
        if (!DataProtection::IsProtected(sStored)) continue;
        if (const auto secret = DataProtection::Unprotect(sStored)) {
            place.value = *secret;
        } else {
            unopened[place.sPointer] = sStored.toStdString();
            place.value = nullptr;
        }
    }
    return unopened;
}

}  // namespace StoredSecrets
