#include "cameras/RecordJson.h"

#include "cameras/JsonMembers.h"
#include "cameras/NVTInfoUniversal.h"
#include "cameras/ONVIFDevice.h"

// The names and their order are stored data.
namespace {

void CommandMembers(auto& command, auto member) {
    member("sName", command.sName);
    member("sCommand", command.sCommand);
}

void CameraMembers(auto& camera, auto member) {
    member("gID", camera.gID);
    member("sName", camera.sName);
    member("sMake", camera.sMake);
    member("sModel", camera.sModel);
    member("sAddress", camera.sAddress);
    member("sUserName", camera.sUserName);
    member("sPassword", camera.sPassword);
    member("mvtTye", camera.mvtTye);
    member("onvifDevice", camera.onvifDevice);
    member("bONVIFInfoPending", camera.bONVIFInfoPending);
    member("sONVIFStreamingProfileToken", camera.sONVIFStreamingProfileToken);
    member("iONVIF_RTSP_OverwritePort", camera.iONVIF_RTSP_OverwritePort);
    member("transportProtocol", camera.transportProtocol);
    member.Computed("sTransportProtocolM2", camera, &NVTInfo::sTransportProtocolM2);
    member("videoEncoding", camera.videoEncoding);
    member.Property("sVideoEncoding", camera, &NVTInfo::sVideoEncoding, &NVTInfo::SetVideoEncodingText);
    member("sUriSnapshot", camera.sUriSnapshot);
    member("sUriAudioOutput", camera.sUriAudioOutput);
    member("bForcedDigitalPTZ", camera.bForcedDigitalPTZ);
    member("bJPEGSingleView", camera.bJPEGSingleView);
    member("listCustomCommands", camera.listCustomCommands);
    member("bIsMuted", camera.bIsMuted);
    member("bIsMutedSingleView", camera.bIsMutedSingleView);
    member("stretch", camera.stretch);
    member("bActive", camera.bActive);
    member("fAudioVolume", camera.fAudioVolume);
    member.Computed("IsPTCapable", camera, &NVTInfo::IsPTCapable);
    member.Computed("IsZoomCapable", camera, &NVTInfo::IsZoomCapable);
}

void PortableCameraMembers(auto& camera, auto member) {
    member("gID", camera.gID);
    member("sName", camera.sName);
    member("sMake", camera.sMake);
    member("sModel", camera.sModel);
    member("sAddress", camera.sAddress);
    member("sUserName", camera.sUserName);
    member("sPassword", camera.sPassword);
    member.Named("nvtTye", camera.nvtTye);
    member("iONVIF_RTSP_OverwritePort", camera.iONVIF_RTSP_OverwritePort);
    member.Named("transportProtocol", camera.transportProtocol);
    member("sUriSnapshot", camera.sUriSnapshot);
    member("sUriAudioOutput", camera.sUriAudioOutput);
    member("bForcedDigitalPTZ", camera.bForcedDigitalPTZ);
    member("bForcedDigitalZoom", camera.bForcedDigitalZoom);
    member("sONVIFStreamingProfileToken", camera.sONVIFStreamingProfileToken);
    member("listCustomCommands", camera.listCustomCommands);
    member("bIsMuted", camera.bIsMuted);
    member("bIsMutedSingleView", camera.bIsMutedSingleView);
    member("IsPTCapable", camera.IsPTCapable);
    member("IsZoomCapable", camera.IsZoomCapable);
    member("iPanTiltSensitivity", camera.iPanTiltSensitivity);
    member("iZoomSensitivity", camera.iZoomSensitivity);
    member("bHideControlOverlay", camera.bHideControlOverlay);
    member("bSoftwareCodec", camera.bSoftwareCodec);
    member("bUseSoftwareH265Codec", camera.bUseSoftwareH265Codec);
}

void DeviceMembers(auto& device, auto member) {
    member("sAddress", device.sAddress);
    member("sMake", device.sMake);
    member("sModel", device.sModel);
    member("sFirmwareVersion", device.sFirmwareVersion);
    member("sSerialNumber", device.sSerialNumber);
    member("sHardwareId", device.sHardwareId);
    member("sDiscoveryMode", device.sDiscoveryMode);
    member("sRemoteDiscoveryMode", device.sRemoteDiscoveryMode);
    member("bDiscovered", device.bDiscovered);
    member("aAudioSourceConfiguration", device.aAudioSourceConfiguration);
    member("aAudioEncoderConfiguration", device.aAudioEncoderConfiguration);
    member("aVideoSourceConfiguration", device.aVideoSourceConfiguration);
    member("aVideoEncoderConfiguration", device.aVideoEncoderConfiguration);
    member("aPTZConfiguration", device.aPTZConfiguration);
    member("asDevice", device.asDevice);
    member("capabilities", device.capabilities);
    member("deviceServiceCapabilities", device.deviceServiceCapabilities);
    member("bClientCertificateMode", device.bClientCertificateMode);
    member("dnsInfo", device.dnsInfo);
    member("dynamicDNSInfo", device.dynamicDNSInfo);
    member("hostNameInfo", device.hostNameInfo);
    member("ipAddressFilter", device.ipAddressFilter);
    member("networkGetaway", device.networkGetaway);
    member("ntpInfo", device.ntpInfo);
    member("aRelayOutput", device.aRelayOutput);
    member("remoteUser", device.remoteUser);
    member("aScope", device.aScope);
    member("sysDateTime", device.sysDateTime);
    member("sSupportInfoUri", device.sSupportInfoUri);
    member("sBackupUri", device.sBackupUri);
    member("getSystemUrisResponseExtension", device.getSystemUrisResponseExtension);
    member("aPofile", device.aPofile);
    member("aMediaProfiles", device.aMediaProfiles);
    member("muSnapShot", device.muSnapShot);
    member("profileSingleView", device.profileSingleView);
    member("profileJPEG", device.profileJPEG);
    member("mediaProfileSingleView", device.mediaProfileSingleView);
    member("bONVIFPortOverride", device.bONVIFPortOverride);
    member("sWANAccess", device.sWANAccess);
    member("bSlowONVIFRequests", device.bSlowONVIFRequests);
    member("listUnsupportedFunctions", device.listUnsupportedFunctions);
    member("sError", device.sError);
    member("eVE", device.eVE);
    member("dictMediaUriHTTPStream", device.dictMediaUriHTTPStream);
    member("services", device.services);
    member.Property("profileH264", device, &ONVIFDevice::profileH264, &ONVIFDevice::SetProfileH264);
    member("CapabilitiesMedia", device.CapabilitiesMedia);
    member.Property("sSnapshotUri", device, &ONVIFDevice::sSnapshotUri, &ONVIFDevice::SetSnapshotUri);
    member.Computed("sSingleViewProfileToken", device, &ONVIFDevice::sSingleViewProfileToken);
    member.Computed("bSupportMedia2", device, &ONVIFDevice::bSupportMedia2);
    member.Computed("sMediaServiceXAddrOriginal", device, &ONVIFDevice::sMediaServiceXAddrOriginal);
    member.Computed("sDeviceXAddr", device, &ONVIFDevice::sDeviceXAddr);
    member.Computed("sMediaServiceXAddr", device, &ONVIFDevice::sMediaServiceXAddr);
    member.Computed("sMedia2ServiceXAddr", device, &ONVIFDevice::sMedia2ServiceXAddr);
    member.Computed("sPTZServiceXAddr", device, &ONVIFDevice::sPTZServiceXAddr);
    member.Computed("sImagingServiceXAddr", device, &ONVIFDevice::sImagingServiceXAddr);
    member.Computed("sAccessControlServiceXAddr", device, &ONVIFDevice::sAccessControlServiceXAddr);
    member.Computed("sDoorControlServiceXAddr", device, &ONVIFDevice::sDoorControlServiceXAddr);
    member.Computed("sRecordingServiceXAddr", device, &ONVIFDevice::sRecordingServiceXAddr);
    member.Computed("sSearchServiceXAddr", device, &ONVIFDevice::sSearchServiceXAddr);
}

}  // namespace

void to_json(Json& json, const CustomCommand& command) {
    CommandMembers(command, MemberWriter(json));
}

void from_json(const Json& json, CustomCommand& command) {
    CommandMembers(command, MemberReader(json));
}

void to_json(Json& json, const NVTInfo& camera) {
    CameraMembers(camera, MemberWriter(json));
}

void from_json(const Json& json, NVTInfo& camera) {
    CameraMembers(camera, MemberReader(json));
}

void to_json(Json& json, const NVTInfoUniversal& camera) {
    PortableCameraMembers(camera, MemberWriter(json));
}

void from_json(const Json& json, NVTInfoUniversal& camera) {
    PortableCameraMembers(camera, MemberReader(json));
}

void to_json(Json& json, const ONVIFDevice& device) {
    DeviceMembers(device, MemberWriter(json));
}

void from_json(const Json& json, ONVIFDevice& device) {
    DeviceMembers(device, MemberReader(json));
}
