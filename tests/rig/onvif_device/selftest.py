"""Holds the simulated device's own answers against the schemas: ``python3 -m onvif_device.selftest``."""

import os
import sys

from . import schemas
from .device import Device
from .options import Options
from .services.media_state import KINDS

_SKIPPED = 77
_ARGUMENTS = {"ProfileToken": "main", "ConfigurationToken": "PTZConfig1", "LogType": "System", "SearchToken": "Search1"}
_TOKENS = {"accesscontrol": {"Token": "Reader1"}, "doorcontrol": {"Token": "Door1"}}


def _violations(options):
    for service in Device(options, 80).services.values():
        operations = [name for name in dir(service) if name.startswith(("Find", "Get"))]
        if service.name == "media":
            operations += [f"Get{kind}Configurations" for kind in KINDS if kind != "PTZ"]
        for operation in operations:
            result = service.perform(operation, {**_ARGUMENTS, **_TOKENS.get(service.name, {})})
            if violation := schemas.violation(service.wsdl, service.response(operation, result).encode()):
                yield f"{service.name}.{operation}: {violation}"


def main():
    if not os.environ.get("ONVIF_SCHEMA_DIR"):
        return _SKIPPED
    devices = (Options("media2"), Options(audio=False, ptz="relative"), Options("door-controller"))
    return "\n".join(violation for options in devices for violation in _violations(options)) or 0


if __name__ == "__main__":
    sys.exit(main())
