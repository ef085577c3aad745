"""The access control and door control services."""

from ..soap import Fault, lookup
from ..xmldata import as_list
from .base import ONVIF, Service

_DOORS = {"Door1": "Front door", "Door2": "Loading bay", "Door3": "Server room"}
_FREE = ("Unknown", "Locked", "Unlocked", "Accessed", "Blocked", "DoubleLocked")
#: Command: the mode it leads to and the modes in which it is accepted.
_DOOR_COMMANDS = {
    "AccessDoor": ("Accessed", ("Locked", "Unlocked", "Accessed")),
    "LockDoor": ("Locked", _FREE),
    "UnlockDoor": ("Unlocked", _FREE),
    "BlockDoor": ("Blocked", _FREE),
    "DoubleLockDoor": ("DoubleLocked", _FREE),
    "LockDownDoor": ("LockedDown", (*_FREE, "LockedDown")),
    "LockOpenDoor": ("LockedOpen", (*_FREE, "LockedOpen")),
    "LockDownReleaseDoor": ("Locked", ("LockedDown",)),
    "LockOpenReleaseDoor": ("Unlocked", ("LockedOpen",)),
}


def _page(items, name, request):
    start = int(request.get("StartReference", 0))
    end = start + int(request.get("Limit", len(items)))
    infos = [item["info"] for item in items.values()]
    return {"NextStartReference": end if end < len(infos) else None, name: infos[start:end]}


def _selection(items, name, request):
    return {name: [items[token]["info"] for token in as_list(request["Token"]) if token in items]}


class AccessControl(Service):
    name, prefix, inner_prefix = "accesscontrol", "tac", "tac"
    namespace, wsdl = ONVIF + "ver10/accesscontrol/wsdl", "ver10/pacs/accesscontrol.wsdl"

    def __init__(self, device):
        super().__init__(device)
        self.state["access_points"] = {}
        for token, door in (("Reader1", "Door1"), ("Reader2", "Door2")):
            info = {"@token": token, "Name": _DOORS[door] + " reader", "Description": "Card reader"}
            info.update(AreaFrom="Outside", AreaTo="Inside", Entity=door, Capabilities={"@DisableAccessPoint": True})
            self.state["access_points"][token] = {"info": info, "enabled": True}

    def GetServiceCapabilities(self, _request):
        return {"Capabilities": {"@MaxLimit": 100, "@MaxAccessPoints": 128}}

    def GetAccessPointInfoList(self, request):
        return _page(self.state["access_points"], "AccessPointInfo", request)

    def GetAccessPointInfo(self, request):
        return _selection(self.state["access_points"], "AccessPointInfo", request)

    def GetAccessPointState(self, request):
        return {"AccessPointState": {"Enabled": self._point(request)["enabled"]}}

    def EnableAccessPoint(self, request):
        self._point(request)["enabled"] = True

    def DisableAccessPoint(self, request):
        self._point(request)["enabled"] = False

    def _point(self, request):
        return lookup(self.state["access_points"], request.get("Token"), "NotFound")


class DoorControl(Service):
    name, prefix, inner_prefix = "doorcontrol", "tdc", "tdc"
    namespace, wsdl = ONVIF + "ver10/doorcontrol/wsdl", "ver10/pacs/doorcontrol.wsdl"

    def __init__(self, device):
        super().__init__(device)
        abilities = ("Access", "Lock", "Unlock", "Block", "DoubleLock", "LockDown", "LockOpen", "DoorMonitor",
                     "LockMonitor", "Alarm")  # fmt: skip
        self.state["doors"] = {}
        for token, name in _DOORS.items():
            info = {"@token": token, "Name": name, "Description": name + " of the main building"}
            info["Capabilities"] = {"@" + ability: True for ability in abilities}
            state = {"DoorPhysicalState": "Closed", "LockPhysicalState": "Locked", "Alarm": "Normal"}
            self.state["doors"][token] = {"info": info, "state": {**state, "DoorMode": "Locked"}}

    def perform(self, operation, request):
        if operation not in _DOOR_COMMANDS:
            return super().perform(operation, request)
        mode, accepted_in = _DOOR_COMMANDS[operation]
        state = self._door(request)["state"]
        if state["DoorMode"] not in accepted_in:
            raise Fault("Failure", f"{operation} is not possible while the door is {state['DoorMode']}.")
        is_open = mode in ("Accessed", "Unlocked", "LockedOpen")
        state.update(DoorMode=mode, LockPhysicalState="Unlocked" if is_open else "Locked")
        return None

    def GetServiceCapabilities(self, _request):
        return {"Capabilities": {"@MaxLimit": 100, "@MaxDoors": 128}}

    def GetDoorInfoList(self, request):
        return _page(self.state["doors"], "DoorInfo", request)

    def GetDoorInfo(self, request):
        return _selection(self.state["doors"], "DoorInfo", request)

    def GetDoorState(self, request):
        return {"DoorState": self._door(request)["state"]}

    def _door(self, request):
        return lookup(self.state["doors"], request.get("Token"), "NotFound")
