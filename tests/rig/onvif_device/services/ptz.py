"""The PTZ service. The head does not travel: a continuous move is only remembered until it is stopped."""

import itertools

from ..soap import Fault, lookup
from .base import ONVIF, Service, date_time, span
from .media_state import entity

_SPACES = ONVIF + "ver10/tptz/"
_CONFIGURATION = "PTZConfig1"


def _plane(name):
    return {"URI": f"{_SPACES}PanTiltSpaces/{name}", "XRange": span(-1, 1), "YRange": span(-1, 1)}


def _line(name, low):
    return {"URI": _SPACES + name, "XRange": span(low, 1)}


def _vector(position):
    return {"PanTilt": {"@x": position["pan"], "@y": position["tilt"]}, "Zoom": {"@x": position["zoom"]}}


def _axes(vector):
    """The axes that a request's vector names, with their values."""
    places = {"pan": ("PanTilt", "@x"), "tilt": ("PanTilt", "@y"), "zoom": ("Zoom", "@x")}
    return {axis: float(vector[part][name]) for axis, (part, name) in places.items() if part in vector}


class PTZ(Service):
    name, prefix = "ptz", "tptz"
    namespace, wsdl = ONVIF + "ver20/ptz/wsdl", "ver20/ptz/wsdl/ptz.wsdl"

    def __init__(self, device):
        super().__init__(device)
        continuous = self.options.ptz == "continuous"
        spaces = {
            "AbsolutePanTiltPositionSpace": _plane("PositionGenericSpace"),
            "AbsoluteZoomPositionSpace": _line("ZoomSpaces/PositionGenericSpace", 0),
            "RelativePanTiltTranslationSpace": _plane("TranslationGenericSpace"),
            "RelativeZoomTranslationSpace": _line("ZoomSpaces/TranslationGenericSpace", -1),
        }
        if continuous:
            spaces["ContinuousPanTiltVelocitySpace"] = _plane("VelocityGenericSpace")
            spaces["ContinuousZoomVelocitySpace"] = _line("ZoomSpaces/VelocityGenericSpace", -1)
        # "Pant" is the standard's own spelling.
        defaults = {"Default" + name.replace("AbsolutePan", "AbsolutePant"): it["URI"] for name, it in spaces.items()}
        spaces["PanTiltSpeedSpace"] = _line("PanTiltSpaces/GenericSpeedSpace", 0)
        spaces["ZoomSpeedSpace"] = _line("ZoomSpaces/ZoomGenericSpeedSpace", 0)
        self.state["configurations"]["PTZ"][_CONFIGURATION] = entity(
            _CONFIGURATION,
            "PTZ",
            NodeToken="Node1",
            **defaults,
            DefaultPTZSpeed=_vector({"pan": 0.5, "tilt": 0.5, "zoom": 0.5}),
            DefaultPTZTimeout="PT5S",
            PanTiltLimits={"Range": _plane("PositionGenericSpace")},
            ZoomLimits={"Range": _line("ZoomSpaces/PositionGenericSpace", 0)},
        )
        for profile in self.state["profiles"].values():
            profile["PTZ"] = _CONFIGURATION
        self.head = self.state["ptz"] = {
            "spaces": spaces,
            "moving": False,
            "position": {"pan": 0, "tilt": 0, "zoom": 0},
            "presets": {
                "1": {"name": "Gate", "position": {"pan": -0.5, "tilt": 0.25, "zoom": 0}},
                "2": {"name": "Yard", "position": {"pan": 0.5, "tilt": 0, "zoom": 0.5}},
            },
        }

    def perform(self, operation, request):
        if "ProfileToken" in request:
            if "PTZ" not in lookup(self.state["profiles"], request["ProfileToken"], "NoProfile"):
                raise Fault("NoPTZProfile", "The profile has no PTZ configuration.")
        return super().perform(operation, request)

    def GetServiceCapabilities(self, _request):
        return {"Capabilities": {"@MoveStatus": True, "@StatusPosition": True}}

    def GetNodes(self, _request):
        node = {"@token": "Node1", "Name": "Head", "SupportedPTZSpaces": self.head.get("spaces")}
        node.update(MaximumNumberOfPresets=32, HomeSupported=False, AuxiliaryCommands=["tt:Wiper|On", "tt:Wiper|Off"])
        return {"PTZNode": [node]}

    def GetConfigurations(self, _request):
        return {"PTZConfiguration": list(self.state["configurations"]["PTZ"].values())}

    def GetConfigurationOptions(self, request):
        lookup(self.state["configurations"]["PTZ"], request["ConfigurationToken"], "NoConfig")
        return {"PTZConfigurationOptions": {"Spaces": self.head.get("spaces"), "PTZTimeout": span("PT1S", "PT60S")}}

    def GetStatus(self, _request):
        motion = dict.fromkeys(("PanTilt", "Zoom"), "MOVING" if self.head["moving"] else "IDLE")
        position = _vector(self.head["position"])
        return {"PTZStatus": {"Position": position, "MoveStatus": motion, "UtcTime": date_time(self.device.now())}}

    def ContinuousMove(self, request):
        if self.options.ptz != "continuous":
            raise Fault("SpaceNotSupported", "This head makes relative moves only.")
        self.head["moving"] = any(_axes(request["Velocity"]).values())

    def Stop(self, _request):
        self.head["moving"] = False

    def RelativeMove(self, request):
        position = self.head["position"]
        for axis, change in _axes(request["Translation"]).items():
            position[axis] = min(1, max(0 if axis == "zoom" else -1, position[axis] + change))

    def AbsoluteMove(self, request):
        self.head["position"].update(_axes(request["Position"]))

    def GetPresets(self, _request):
        return {
            "Preset": [
                {"@token": token, "Name": preset["name"], "PTZPosition": _vector(preset["position"])}
                for token, preset in self.head["presets"].items()
            ]
        }

    def SetPreset(self, request):
        presets = self.head["presets"]
        if "PresetToken" in request:
            self._preset(request)
        token = request.get("PresetToken") or next(str(n) for n in itertools.count(1) if str(n) not in presets)
        presets[token] = {"name": request.get("PresetName", token), "position": dict(self.head["position"])}
        return {"PresetToken": token}

    def RemovePreset(self, request):
        self._preset(request)
        del self.head["presets"][request["PresetToken"]]

    def GotoPreset(self, request):
        self.head["position"] = dict(self._preset(request)["position"])

    def _preset(self, request):
        return lookup(self.head["presets"], request["PresetToken"], "NoToken")
