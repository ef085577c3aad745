"""The device's snapshot address."""

import base64
import functools
import hashlib
import io
import secrets
from pathlib import Path
from urllib.request import parse_http_list, parse_keqv_list

from .device import Answer

_REALM = "camera"
_BARS = ("111", "110", "011", "010", "101", "100", "001", "000")


class Snapshots:
    def __init__(self, device):
        self._device = device
        self._options = device.options
        self._nonce = secrets.token_hex(16)

    def get(self, path, authorization):
        denial = "" if self._accepts(authorization) else "wrong user name or password"
        details = {"path": path, "has_credentials": bool(authorization), "denial": denial}
        return self._device.serve("http", "Snapshot", details, lambda: self._answer(path, denial))

    def _answer(self, path, denial):
        if not path.startswith("/snapshot/"):
            return Answer(404, b"Not Found", {"Content-Type": "text/plain"})
        if denial:
            challenge = f'Basic realm="{_REALM}"'
            if self._options.snapshot_authentication == "digest":
                challenge = f'Digest realm="{_REALM}", nonce="{self._nonce}", qop="auth"'
            return Answer(401, b"", {"WWW-Authenticate": challenge})
        file = self._options.snapshot_file
        return Answer(200, Path(file).read_bytes() if file else _colour_bars(), {"Content-Type": "image/jpeg"})

    def _accepts(self, authorization):
        user, password, scheme = self._options.user, self._options.password, self._options.snapshot_authentication
        if scheme == "none" or not user:
            return True
        if scheme == "basic":
            return authorization == "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
        if not authorization.startswith("Digest "):
            return False
        fields = parse_keqv_list(parse_http_list(authorization.removeprefix("Digest ")))
        protection = [fields.get(name, "") for name in ("nc", "cnonce", "qop")] if "qop" in fields else []
        expected = _md5(_md5(user, _REALM, password), self._nonce, *protection, _md5("GET", fields.get("uri", "")))
        return fields.get("response") == expected


def _md5(*parts):
    return hashlib.md5(":".join(parts).encode()).hexdigest()


@functools.cache
def _colour_bars():
    from PIL import Image

    bars = Image.new("RGB", (len(_BARS), 1))
    bars.putdata([tuple(191 * int(bit) for bit in colour) for colour in _BARS])
    jpeg = io.BytesIO()
    bars.resize((640, 360), Image.NEAREST).save(jpeg, "JPEG")
    return jpeg.getvalue()
