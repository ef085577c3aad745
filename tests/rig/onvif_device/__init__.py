"""A stateful simulated ONVIF device; tests use it through tests/support/SimulatedDevice.h. From a script::

    camera = OnvifDevice(variant="media", stream_uri="rtsp://127.0.0.1:8554/h264")
    print(camera.info()["port"])
"""

from .control import OnvifDevice

__all__ = ["OnvifDevice"]
