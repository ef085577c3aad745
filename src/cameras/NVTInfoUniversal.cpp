/*
 * Translates between the live camera record and the flat form used in exported lists. `From`
 * resolves the viewing profile and the PTZ abilities from the device model into plain values, and
 * `ToCamera` builds a new record without a model. A round trip is not complete: the abilities are
 * not read back, and members such as `stretch` and `fAudioVolume` return to their defaults.
 */
#include "cameras/NVTInfoUniversal.h"

#include "cameras/ONVIFDevice.h"

NVTInfoUniversal NVTInfoUniversal::From(const NVTInfo& camera) {
    // Both conditions guard the dereference below. The exported token is the one that the device
    // model is viewing, not the camera's own `sONVIFStreamingProfileToken`.
    const bool bHasProfiles = camera.mvtTye == NVTType::ONVIF && camera.onvifDevice;
    // Designated initialisers must follow the order of declaration. Members not named here, such
    // as `iZoomSensitivity`, are exported with their defaults.
    return {
        .gID = camera.gID,
        .sName = camera.sName,
        .sMake = camera.sMake,
        .sModel = camera.sModel,
        .sAddress = camera.sAddress,
        .sUserName = camera.sUserName,
        .sPassword = camera.sPassword,
        .nvtTye = camera.mvtTye,
        .iONVIF_RTSP_OverwritePort = camera.iONVIF_RTSP_OverwritePort,
        .transportProtocol = camera.transportProtocol,
        .sUriSnapshot = camera.sUriSnapshot,
        .sUriAudioOutput = camera.sUriAudioOutput,
        .bForcedDigitalPTZ = camera.bForcedDigitalPTZ,
        .sONVIFStreamingProfileToken = bHasProfiles ? camera.onvifDevice->sSingleViewProfileToken() : QString(),
        .listCustomCommands = camera.listCustomCommands,
        .bIsMuted = camera.bIsMuted,
        .bIsMutedSingleView = camera.bIsMutedSingleView,
        .IsPTCapable = camera.IsPTCapable(),
        .IsZoomCapable = camera.IsZoomCapable(),
    };
}

std::shared_ptr<NVTInfo> NVTInfoUniversal::ToCamera() const {
    auto camera = std::make_shared<NVTInfo>(sName, sMake, sModel, sAddress, sUserName, sPassword);
    // Replaces the key that the constructor created, so that `DeviceDictionary::AddNew` can
    // recognise a camera that is already listed.
    camera->gID = gID;
    camera->mvtTye = nvtTye;
    camera->bONVIFInfoPending = nvtTye == NVTType::ONVIF;
    // A file without the member gives 0, which is no port to connect to.
    camera->iONVIF_RTSP_OverwritePort = iONVIF_RTSP_OverwritePort == 0 ? -1 : iONVIF_RTSP_OverwritePort;
    camera->transportProtocol = transportProtocol;
    camera->sUriSnapshot = sUriSnapshot;
    camera->sUriAudioOutput = sUriAudioOutput;
    camera->bForcedDigitalPTZ = bForcedDigitalPTZ;
    camera->sONVIFStreamingProfileToken = sONVIFStreamingProfileToken;
    if (listCustomCommands) camera->listCustomCommands = *listCustomCommands;
    camera->bIsMuted = bIsMuted;
    camera->bIsMutedSingleView = bIsMutedSingleView;
    return camera;
}
