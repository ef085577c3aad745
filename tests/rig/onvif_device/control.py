"""What a test or a script can ask of the device."""

import json

from .device import Rule
from .options import Options
from .server import DeviceServer


class OnvifDevice:
    """Takes the members of `Options`."""

    def __init__(self, **options):
        self._server = DeviceServer(Options(**options))
        self._device = self._server.device

    def info(self):
        options = self._device.options
        return {"host": options.host, "port": self._server.port, "user": options.user, "password": options.password}

    def requests(self):
        with self._device.lock:
            return list(self._device.requests)

    def counts(self):
        return self._device.counts()

    def clear_requests(self):
        with self._device.lock:
            self._device.requests.clear()

    def add_rule(self, **rule):
        self._device.add_rule(Rule(**rule))

    def clear_rules(self):
        self._device.clear_rules()

    def set_password(self, password):
        """Changes the account's password, as its owner may while a client is logged in."""
        with self._device.lock:
            self._device.options.password = password

    def get(self, path):
        with self._device.lock:
            parent, key = self._locate(path)
            return parent[key]

    def set(self, path, value_json):
        """Replaces the state at a path such as "doors/Door1/state/DoorMode"; null removes it."""
        value = json.loads(value_json)  # comes as text because the order of members is the order of elements
        with self._device.lock:
            parent, key = self._locate(path)
            if value is None:
                del parent[key]
            else:
                parent[key] = value

    def _locate(self, path):
        parent, key = [self._device.state], 0
        for step in path.split("/"):
            parent = parent[key]
            key = int(step) if isinstance(parent, list) else step
        return parent, key
