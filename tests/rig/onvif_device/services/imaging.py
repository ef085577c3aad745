"""The imaging service."""

from ..soap import Fault
from .base import ONVIF, Service, span
from .media_state import VIDEO_SOURCE


class Imaging(Service):
    name, prefix = "imaging", "timg"
    namespace, wsdl = ONVIF + "ver20/imaging/wsdl", "ver20/imaging/wsdl/imaging.wsdl"

    def __init__(self, device):
        super().__init__(device)
        self.imaging = self.state["imaging"] = {
            "settings": {
                "BacklightCompensation": {"Mode": "OFF", "Level": 10},
                "Brightness": 50,
                "ColorSaturation": 55,
                "Contrast": 60,
                "Exposure": {"Mode": "AUTO", "MinExposureTime": 10, "MaxExposureTime": 40000, "MaxGain": 100},
                "Focus": {"AutoFocusMode": "AUTO", "DefaultSpeed": 0.5, "NearLimit": 0.3, "FarLimit": 0},
                "IrCutFilter": "AUTO",
                "Sharpness": 40,
                "WideDynamicRange": {"Mode": "ON", "Level": 30},
                "WhiteBalance": {"Mode": "AUTO", "CrGain": 45, "CbGain": 35},
            },
            "move_options": {
                "Relative": {"Distance": span(-1, 1), "Speed": span(0, 1)},
                "Continuous": {"Speed": span(-1, 1)},
            },
            "moving": False,
        }

    def perform(self, operation, request):
        if request.get("VideoSourceToken", VIDEO_SOURCE) != VIDEO_SOURCE:
            raise Fault("NoSource", "No such video source.")
        return super().perform(operation, request)

    def GetServiceCapabilities(self, _request):
        return {"Capabilities": {"@ImageStabilization": False, "@Presets": False}}

    def GetImagingSettings(self, _request):
        return {"ImagingSettings": self.imaging["settings"]}

    def SetImagingSettings(self, request):
        self.imaging["settings"].update(request["ImagingSettings"])

    def GetMoveOptions(self, _request):
        return {"MoveOptions": self.imaging["move_options"]}

    def Move(self, request):
        self.imaging["moving"] = "Continuous" in request["Focus"]
        self.imaging["settings"]["Focus"]["AutoFocusMode"] = "MANUAL"

    def Stop(self, _request):
        self.imaging["moving"] = False
