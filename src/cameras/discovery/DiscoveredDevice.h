#pragma once

#include <QString>
#include <QStringList>

/// What one accepted discovery answer says about a camera.
struct DiscoveredDevice {
    QString sxAddresses;  ///< The service addresses as received.
    QStringList asAddresses;
    QStringList asTypes;
    QStringList asScopes;
    QString sEndpointReferenceAddress;
    QStringList listType;  ///< The video-encoder type scopes, without their prefix.
    QString sLocation;
    QString sHardware;
    QString sName;

    /// What tells devices apart: the endpoint reference address, or the service addresses where there is none.
    QString Key() const { return sEndpointReferenceAddress.isEmpty() ? sxAddresses : sEndpointReferenceAddress; }

    bool operator==(const DiscoveredDevice&) const = default;

    /// Whether the answer came from the phone-camera app.
    bool bIsQuarnel() const;

    /// "host[:port]" of the first address on a private IPv4 network, else of the last address.
    /// Null when there is no address, or a malformed one comes before a private one.
    QString sPrivateAuthority() const;
};
