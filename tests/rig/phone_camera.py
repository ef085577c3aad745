"""A phone that acts as a camera: red pictures, a 440 Hz tone, a status page and commands."""

import base64
import hashlib
import io
import json
import math
import re
import struct
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from PIL import Image

import peer

RATE = 8000
EFFECTS = {
    "/switchonflashlight": dict(bFlashlight=True),
    "/switchoffflashlight": dict(bFlashlight=False),
    "/switchonstreaming": dict(bStreaming=True),
    "/switchoffstreaming": dict(bStreaming=False),
    "/increase_resolution": dict(sResolutionSelected="1920x1080"),
    "/decrease_resolution": dict(sResolutionSelected="640x480"),
    "/switchcamera": dict(sDeviceSelected="Front"),
    "/terminateconnections": dict(iConnectionCount=0),
}


class _Handler(BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def do_GET(self):
        phone = self.server.phone
        if self.path == "/mjpeg":
            self._pictures()
        elif self.path == "/audio.wav":
            authorization = self.headers.get("Authorization", "")
            phone.audio_requests.append(authorization)
            if authorization:
                time.sleep(phone.answer_delay)
            if not phone.admits(authorization):
                challenge = {"digest": 'Digest realm="phone", nonce="5a1t", qop="auth"',
                             "bearer": 'Bearer realm="phone"'}.get(phone.audio_authentication, 'Basic realm="phone"')
                self.wfile.write(f"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: {challenge}\r\n\r\n".encode())
                return
            phone.listening.append(self)
            try:
                self._sound(phone.announced_rate)
            finally:
                phone.listening.remove(self)
        elif self.path == "/status.json":
            self._page(json.dumps(phone.status, indent=1))
        elif self.path in EFFECTS:
            phone.received.append(self.path[1:])
            phone.status.update(EFFECTS[self.path])
            self._page("Done")
        else:
            self.send_error(404)

    def _page(self, text):
        self.wfile.write(f"HTTP/1.0 200 OK\r\n\r\n<html><body>{text}</body></html>".encode())

    def _pictures(self):
        picture = io.BytesIO()
        Image.new("RGB", (320, 240), "red").save(picture, "JPEG")
        jpeg = picture.getvalue()
        self.wfile.write(b"HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n")
        while True:
            self.wfile.write(b"--b\r\nContent-Type: image/jpeg\r\nContent-Length: %d\r\n\r\n%b\r\n" % (len(jpeg), jpeg))
            time.sleep(0.1)

    def _sound(self, rate):
        # No HTTP head, and pieces that end inside a sample.
        self.wfile.write(struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 0, b"WAVE", b"fmt ", 16, 1, 1, rate, 2 * rate, 2, 16,
                                     b"data", 0))
        second = b"".join(struct.pack("<h", int(10000 * math.sin(2 * math.pi * 440 * i / RATE))) for i in range(RATE))
        while True:
            for start in range(0, len(second), 801):
                self.wfile.write(second[start:start + 801])
                time.sleep(0.05)


class PhoneCamera:
    def __init__(self, announced_rate=RATE, audio_authentication="none", answer_delay=0):
        """`audio_authentication` "basic" or "digest" lets only admin:secret listen; "bearer" asks for a token, which
        nobody has. `answer_delay`: the seconds before a request for the sound with credentials is answered."""
        self.announced_rate = announced_rate
        self.audio_authentication = audio_authentication
        self.answer_delay = answer_delay
        self.audio_requests = []
        self.received = []
        self.listening = []
        self.status = dict(sAppName="Quarnel", sVersion="Version: 2.1", sDeviceSelected="Back",
                           sResolutionSelected="1280x720", bStreaming=True, sOrientation="Landscape",
                           sBatteryStatus="81%", iConnectionCount=2, bFlashlight=False)
        self._server = ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self._server.phone = self
        self._server.handle_error = lambda *_: None  # clients hang up at any moment
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def info(self):
        return dict(port=self._server.server_address[1])

    def admits(self, authorization):
        scheme, _, value = authorization.partition(" ")
        if self.audio_authentication == "none":
            return True
        if self.audio_authentication == "bearer":
            return False
        if self.audio_authentication == "basic":
            return scheme == "Basic" and value == base64.b64encode(b"admin:secret").decode()
        fields = dict(re.findall(r'(\w+)="?([^",]*)', value))
        md5 = lambda *parts: hashlib.md5(":".join(parts).encode()).hexdigest()
        expected = md5(md5("admin", "phone", "secret"), "5a1t", fields.get("nc", ""), fields.get("cnonce", ""), "auth",
                       md5("GET", "/audio.wav"))
        return scheme == "Digest" and fields.get("response") == expected

    def listening_requests(self):
        """The Authorization header of each request for the sound, empty where there was none."""
        return list(self.audio_requests)

    def commands(self):
        return list(self.received)

    def listeners(self):
        return len(self.listening)


if __name__ == "__main__":
    peer.run(PhoneCamera)
