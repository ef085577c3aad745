#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QStringList>
#include <QUrl>

#include "onvif/schema/Device.h"
#include "onvif/schema/Media.h"
#include "onvif/schema/PTZ.h"
#include "platform/Task.h"

/// What an ONVIF camera has told about itself, and the profiles chosen from that. It is stored with the camera's
/// record, shared through `std::shared_ptr`, and used on the UI thread.
class ONVIFDevice : public std::enable_shared_from_this<ONVIFDevice> {
public:
    QString sAddress;  ///< "host[:port]" as the user gave it; reported addresses are moved there.
    QString sMake;
    QString sModel;
    QString sFirmwareVersion;
    QString sSerialNumber;
    QString sHardwareId;
    QString sDiscoveryMode;
    QString sRemoteDiscoveryMode;
    bool bDiscovered = false;
    std::vector<onvif::AudioSourceConfiguration> aAudioSourceConfiguration;
    std::vector<onvif::AudioEncoderConfiguration> aAudioEncoderConfiguration;
    std::vector<onvif::VideoSourceConfiguration> aVideoSourceConfiguration;
    std::vector<onvif::VideoEncoderConfiguration> aVideoEncoderConfiguration;
    std::vector<onvif::PTZConfiguration> aPTZConfiguration;
    std::vector<onvif::Service> asDevice;
    onvif::Nullable<onvif::Capabilities> capabilities;
    onvif::Nullable<onvif::DeviceServiceCapabilities> deviceServiceCapabilities;
    bool bClientCertificateMode = false;
    onvif::Nullable<onvif::DNSInformation> dnsInfo;
    onvif::Nullable<onvif::DynamicDNSInformation> dynamicDNSInfo;
    onvif::Nullable<onvif::HostnameInformation> hostNameInfo;
    onvif::Nullable<onvif::IPAddressFilter> ipAddressFilter;
    onvif::Nullable<onvif::NetworkGateway> networkGetaway;
    onvif::Nullable<onvif::NTPInformation> ntpInfo;
    std::vector<onvif::RelayOutput> aRelayOutput;
    onvif::Nullable<onvif::RemoteUser> remoteUser;
    std::vector<onvif::Scope> aScope;
    onvif::Nullable<onvif::SystemDateTime> sysDateTime;
    QString sSupportInfoUri;
    QString sBackupUri;
    onvif::Nullable<onvif::GetSystemUrisResponseExtension> getSystemUrisResponseExtension;
    std::vector<onvif::Profile> aPofile;              ///< The profiles of the Media service.
    std::vector<onvif::MediaProfile> aMediaProfiles;  ///< The profiles of the Media 2 service.
    onvif::Nullable<onvif::MediaUri> muSnapShot;
    onvif::Nullable<onvif::Profile> profileSingleView;
    onvif::Nullable<onvif::Profile> profileJPEG;
    onvif::Nullable<onvif::MediaProfile> mediaProfileSingleView;
    bool bONVIFPortOverride = false;  ///< The port of `sAddress` replaces the ports that the device reports.
    QString sWANAccess;
    bool bSlowONVIFRequests = false;
    QStringList listUnsupportedFunctions;
    QString sError;  ///< Why the last set-up or stream address request failed; empty after a success.
    /// What the last set-up or stream address request met instead of an ONVIF answer, such as "The device refused the
    /// connection."; empty when the device answered. Not stored.
    QString sUnanswered;
    onvif::VideoEncoding eVE = onvif::VideoEncoding::JPEG;
    std::map<QString, QString> dictMediaUriHTTPStream;
    std::vector<onvif::Service> services;
    onvif::Nullable<onvif::Capabilities1> CapabilitiesMedia;

    // Services. The addresses are corrected anew at every call, and null when the device reports no such service.

    QString sDeviceXAddr() const;
    QString sMediaServiceXAddr() const;
    /// Exactly as the device reported it.
    QString sMediaServiceXAddrOriginal() const;
    QString sMedia2ServiceXAddr() const;
    QString sPTZServiceXAddr() const;
    QString sImagingServiceXAddr() const;
    QString sAccessControlServiceXAddr() const;
    QString sDoorControlServiceXAddr() const;
    QString sRecordingServiceXAddr() const;
    QString sSearchServiceXAddr() const;

    /// The reported address of the first entry of `services` with that (lower-case) namespace.
    QString GetServiceAddress(const QString& sServiceNamespace) const;
    /// A reported service address as plain HTTP on the host and port of `sAddress`.
    QString CorrecPortAndWAN(const QString& sServiceURL) const;
    /// The address with the port of `sAddress` when `bONVIFPortOverride` is set, else unchanged.
    QString CheckPortOverwriting(const QString& sXAdress) const;
    /// An HTTP address from inside an answer, moved to the camera's host. `sCallerName` is for the log.
    QString getCorrectedHTTPAddr(const QString& sSourceURL, const QString& sCallerName) const;
    /// A reported stream address, moved to the camera's host; null when it is malformed. `sTransportProtocol` is the
    /// name of the camera's ONVIF transport.
    QString GetCorrectedStreamingUrl(const QString& sStreamingURL, const QString& sTransportProtocol) const;

    /// Whether the device is used through its Media 2 service.
    bool bSupportMedia2() const { return !aMediaProfiles.empty(); }
    bool bSupportAccessControl() const;
    /// Whether the device can record.
    bool bSupportProfileG() const;

    // Profiles. The results are copies, which stay valid when the lists are read anew.

    /// The Media profile for H.264 viewing. Unless one was set, the first with an H.264 encoder is taken and kept.
    onvif::Nullable<onvif::Profile> profileH264() const;
    void SetProfileH264(onvif::Nullable<onvif::Profile> profile) { _profileH264 = std::move(profile); }

    /// Makes the profile with the token, of the Media 2 service or else of the Media service, the one that is viewed.
    /// What is viewed is recorded, so an H.264 or H.265 profile becomes `profileH264` as well; a JPEG one, which cannot
    /// be recorded, leaves that as it was.
    void ChooseViewingProfile(const QString& sToken, bool bMedia2);

    /// The token of `profileSingleView`, else of `mediaProfileSingleView`, else null.
    QString sSingleViewProfileToken() const;

    onvif::Nullable<onvif::Profile> GetProfile(const QString& sProfileTokden) const;
    onvif::Nullable<onvif::MediaProfile> GetMediaProfile(const QString& sProfileTokden) const;

    /// The Media 2 profile that best fits a picture size: H.265, else H.264, else JPEG, else one without video.
    onvif::Nullable<onvif::MediaProfile> GetMediaProfile(int iResolutinPixelCount) const;
    /// The best fit in one encoding: the exact size, else the smallest larger picture, else the largest smaller one,
    /// the first on ties; else a profile without video.
    onvif::Nullable<onvif::MediaProfile> GetOptimalMediaProfile(int iResolutinPixelCount,
                                                                const QString& sEncoding) const;

    /// That of the Media profile with the token, else of the Media 2 profile, else the device's first.
    onvif::Nullable<onvif::VideoSourceConfiguration> GetVideoSourceConfiguration(const QString& sProfileToken) const;
    /// Chosen in the same way.
    onvif::Nullable<onvif::PTZConfiguration> GetPTZConfiguration(const QString& sProfileToken) const;
    /// Whether the device or that profile has a PTZ configuration.
    bool bIsPTZ(const QString& sProfileToken) const;

    // Snapshots.

    /// The address that was set, else that of `muSnapShot`, else null.
    QString sSnapshotUri() const;
    void SetSnapshotUri(QString sUri) { _sSnapshotUri = std::move(sUri); }
    /// The address that was set, else what the device answers for the single-view profile; empty when it has none.
    /// Throws when the address is malformed.
    Task<QUrl> GetSnapshotUri(QString sUserName, QString sPassword) const;

private:
    mutable onvif::Nullable<onvif::Profile> _profileH264;
    QString _sSnapshotUri;
};
