"""The Media and Media 2 services: two views of the same profiles."""

import re
from urllib.parse import urlsplit

from ..soap import Fault, lookup
from . import media_state
from .base import ONVIF, Service

_CONFIGURATION_OPERATION = re.compile(
    rf"(GetCompatible|Get|Set|Add|Remove)({'|'.join(media_state.KINDS)})Configuration(s?)"
)
_EXTENSION_KINDS = ("AudioOutput", "AudioDecoder")


class _MediaService(Service):
    def __init__(self, device):
        super().__init__(device)
        if "profiles" not in self.state:
            self.state.update(media_state.initial(self.options))

    def SetSynchronizationPoint(self, request):
        self._profile(request)

    def _profile(self, request):
        return lookup(self.state["profiles"], request.get("ProfileToken"), "NoProfile")

    def _members(self, token):
        """The profile's own data, and its configurations by kind."""
        profile = lookup(self.state["profiles"], token, "NoProfile")
        head = {"@token": token, "@fixed": profile.get("fixed", False)}
        kinds = (kind for kind in media_state.KINDS if kind in profile)
        return head, profile["Name"], {kind: self.state["configurations"][kind][profile[kind]] for kind in kinds}

    def _uri(self, template, request):
        self._profile(request)
        own = urlsplit(self.device.url("/"))
        return self.state[template].format(host=own.hostname, port=own.port or 80, profile=request["ProfileToken"])

    def _capabilities(self, **streaming):
        return {
            "Capabilities": {
                "@SnapshotUri": True,
                f"{self.prefix}:ProfileCapabilities": {"@MaximumNumberOfProfiles": 16},
                f"{self.prefix}:StreamingCapabilities": {"@" + name: value for name, value in streaming.items()},
            }
        }


class Media(_MediaService):
    name, prefix = "media", "trt"
    namespace, wsdl = ONVIF + "ver10/media/wsdl", "ver10/media/wsdl/media.wsdl"

    def perform(self, operation, request):
        match = _CONFIGURATION_OPERATION.fullmatch(operation)
        return self._configure(*match.groups(), request) if match else super().perform(operation, request)

    def _configure(self, verb, kind, plural, request):
        """Serves the five operations that every kind of configuration has."""
        configurations = self.state["configurations"][kind]
        if plural:
            return {"Configurations": list(configurations.values())}
        if verb == "Remove":
            self._profile(request).pop(kind, None)
            return None
        token = request.get("Configuration", {}).get("@token") if verb == "Set" else request.get("ConfigurationToken")
        configuration = lookup(configurations, token, "NoConfig")
        if verb == "Add":
            self._profile(request)[kind] = token
        elif verb == "Set":
            configurations[token] = request["Configuration"]
        return {"Configuration": configuration} if verb == "Get" else None

    def GetServiceCapabilities(self, _request):
        return self._capabilities(RTPMulticast=False, RTP_TCP=True, RTP_RTSP_TCP=True)

    def GetVideoSources(self, _request):
        return {"VideoSources": self.state["video_sources"]}

    def GetAudioSources(self, _request):
        return {"AudioSources": self.state["audio_sources"]}

    def GetAudioOutputs(self, _request):
        return {"AudioOutputs": self.state["audio_outputs"]}

    def GetVideoEncoderConfigurationOptions(self, _request):
        return {"Options": self.state["video_encoder_options"]}

    def GetProfiles(self, _request):
        return {"Profiles": [self._describe(token) for token in self.state["profiles"]]}

    def GetProfile(self, request):
        return {"Profile": self._describe(request["ProfileToken"])}

    def CreateProfile(self, request):
        token = request.get("Token") or request["Name"]
        if token in self.state["profiles"]:
            raise Fault("ProfileExists", f"A profile {token} exists.")
        self.state["profiles"][token] = {"Name": request["Name"]}
        return {"Profile": self._describe(token)}

    def DeleteProfile(self, request):
        if self._profile(request).get("fixed"):
            raise Fault("DeletionOfFixedProfile", "A fixed profile cannot be deleted.")
        del self.state["profiles"][request["ProfileToken"]]

    def GetStreamUri(self, request):
        return self._media_uri("stream_uri", request)

    def GetSnapshotUri(self, request):
        return self._media_uri("snapshot_uri", request)

    def _media_uri(self, template, request):
        validity = {"InvalidAfterConnect": False, "InvalidAfterReboot": False, "Timeout": "PT0S"}
        return {"MediaUri": {"Uri": self._uri(template, request), **validity}}

    def _describe(self, token):
        profile, name, configurations = self._members(token)
        profile["Name"] = name
        for kind, configuration in configurations.items():
            parent = profile.setdefault("Extension", {}) if kind in _EXTENSION_KINDS else profile
            parent[kind + "Configuration"] = configuration
        return profile


class Media2(_MediaService):
    name, prefix = "media2", "tr2"
    namespace, wsdl = ONVIF + "ver20/media/wsdl", "ver20/media/wsdl/media.wsdl"

    def GetServiceCapabilities(self, _request):
        return self._capabilities(RTSPStreaming=True, RTP_RTSP_TCP=True)

    def GetProfiles(self, request):
        tokens = [request["Token"]] if "Token" in request else self.state["profiles"]
        return {"Profiles": [self._describe(token, "Type" in request) for token in tokens]}

    def GetVideoSourceConfigurations(self, _request):
        return self._list("VideoSource")

    def GetVideoEncoderConfigurations(self, _request):
        return self._list("VideoEncoder")

    def GetAudioSourceConfigurations(self, _request):
        return self._list("AudioSource")

    def GetAudioEncoderConfigurations(self, _request):
        return self._list("AudioEncoder")

    def GetStreamUri(self, request):
        return {"Uri": self._uri("stream_uri", request)}

    def GetSnapshotUri(self, request):
        return {"Uri": self._uri("snapshot_uri", request)}

    def _list(self, kind):
        return {"Configurations": [_convert(kind, item) for item in self.state["configurations"][kind].values()]}

    def _describe(self, token, with_configurations):
        profile, name, configurations = self._members(token)
        profile["tr2:Name"] = name
        if with_configurations and configurations:
            profile["tr2:Configurations"] = {
                "tr2:" + kind.replace("VideoAnalytics", "Analytics"): _convert(kind, configuration)
                for kind, configuration in configurations.items()
            }
        return profile


def _convert(kind, configuration):
    """A configuration in its Media 2 form; only the encoders differ."""

    def pick(*names):
        return {name: configuration.get(name) for name in names}

    head = pick("@token", "Name", "UseCount", "Encoding")
    if kind == "VideoEncoder":
        rate = configuration.get("RateControl")
        rate = rate and {name: rate[name] for name in ("FrameRateLimit", "BitrateLimit")}
        return {**head, **pick("Resolution"), "RateControl": rate, **pick("Quality")}
    if kind == "AudioEncoder":
        encoding = {"G711": "PCMU", "AAC": "MP4A-LATM"}.get(head["Encoding"], head["Encoding"])
        return {**head, "Encoding": encoding, **pick("Bitrate", "SampleRate")}
    return configuration
