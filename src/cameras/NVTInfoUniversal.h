#pragma once

#include "cameras/NVTInfo.h"

/// A camera in an exported list: no device model, and a few options that this program carries but does not use.
struct NVTInfoUniversal {
    QUuid gID;
    QString sName;
    QString sMake;
    QString sModel;
    QString sAddress;
    QString sUserName;
    QString sPassword;
    NVTType nvtTye = NVTType::LEGACY;
    int iONVIF_RTSP_OverwritePort = 0;
    onvif::TransportProtocol transportProtocol = onvif::TransportProtocol::UDP;
    QString sUriSnapshot;
    QString sUriAudioOutput;
    bool bForcedDigitalPTZ = false;
    bool bForcedDigitalZoom = false;
    QString sONVIFStreamingProfileToken;
    std::optional<std::vector<CustomCommand>> listCustomCommands;
    bool bIsMuted = true;
    bool bIsMutedSingleView = false;
    bool IsPTCapable = false;
    bool IsZoomCapable = false;
    int iPanTiltSensitivity = 5;
    int iZoomSensitivity = 5;
    bool bHideControlOverlay = false;
    bool bSoftwareCodec = false;
    bool bUseSoftwareH265Codec = true;

    /// What an export holds of `camera`.
    static NVTInfoUniversal From(const NVTInfo& camera);

    /// The camera that an import makes of this. An ONVIF camera still needs its set-up.
    std::shared_ptr<NVTInfo> ToCamera() const;
};
