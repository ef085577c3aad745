"""A camera that speaks plain HTTP: an endless MJPEG stream, and snapshots.

    /snapshot...   one JPEG picture
    /page...       a web page whose image is /snapshot.jpg
    /status/404    that status code
    /redirect      302 to the option `location`
    anything else  the MJPEG stream

`DEFAULTS` lists the options. `set` changes them while streams are running.
"""

import base64
import functools
import hashlib
import io
import secrets
import ssl
import subprocess
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.request import parse_http_list, parse_keqv_list

from PIL import Image

import peer

DEFAULTS = {
    # "none", "basic", "digest", "both" (Basic, then Digest), "sha256" (Basic, then SHA-256 Digest) or "all" (Basic,
    # then Digest with MD5, then with SHA-256)
    "authentication": "none",
    "qop": "auth",  # the Digest challenge's quality of protection; "" for none
    "stale": False,  # the next good Digest answer is told that its nonce is stale, and given a new one
    # seconds that a nonce stays good; a right answer to an older one is told that it is stale, as strict servers do
    # once the password and the count have passed. 0: every answer comes too late. None: nonces never age
    "nonce_lifetime": None,
    # whether the 401 to a right answer whose nonce has had its time calls it stale; cameras that renew their nonces
    # only bring the new one
    "says_stale": True,
    # a wrong Digest answer is told that its nonce is stale, and given the same nonce again
    "stale_refusals": False,
    # the Digest challenges are preceded by one without a nonce, as some cameras send it
    "malformed_first": False,
    # each challenge has a nonce of its own, every nonce given stays good, and a count that comes again with its nonce
    # is refused as a replay, as strict cameras do
    "fresh_nonce": False,
    # the Digest challenges name the session form of their algorithm, whose key the camera makes once per nonce, from
    # the first client nonce that came with it
    "session": False,
    "user": "admin",
    "password": "secret",
    "colour": "red",  # a CSS name or "#rrggbb"
    "pictures": (),  # JPEG pictures, as bytes, to show in a loop in place of the colour
    "width": 320,
    "height": 240,
    "fps": 20,  # 0: as fast as the connection takes them
    "padding": 0,  # bytes after each picture in its part, to make parts large
    "chunked": 0,  # the size of the chunks of a stream that is sent chunked; 0: not chunked
    "content_length": True,  # whether the parts of the stream carry one
    "frames": None,  # a stream breaks off in the middle of the picture after so many
    "stalled": False,  # streams stay open and send nothing
    "delay": 0,  # seconds before a request is answered
    "slow_answers": {},  # a path, and the seconds more before a request for it with credentials is answered
    "unanswered": False,  # a request with credentials is never answered: the connection stays open until the client
    # hangs up
    "location": "/snapshot.jpg",
}
REALM = "camera"
OPAQUE = "5ccc069c403ebaf9"
HASHES = {"MD5": hashlib.md5, "SHA-256": hashlib.sha256}
BOUNDARY = "picture"


@functools.cache
def _picture(colour, width, height):
    jpeg = io.BytesIO()
    Image.new("RGB", (width, height), colour).save(jpeg, "JPEG", quality=90)
    return jpeg.getvalue()


def _hash(algorithm, *parts):
    return HASHES[algorithm](":".join(parts).encode()).hexdigest()


class MjpegServer:
    def __init__(self, address="127.0.0.1", port=0, tls=False, **options):
        self.options = dict(DEFAULTS)
        self.set(**options)
        self.nonce = secrets.token_hex(16)
        self.counts = set()  # the (nonce, nc) pairs that have been answered: a strict camera takes none twice
        self.nonces = {self.nonce}  # those given, for "fresh_nonce"
        self.born = {self.nonce: time.monotonic()}  # when each nonce was given, for "nonce_lifetime"
        self.replays = 0  # answers refused because their nonce and count came before
        self.session_cnonces = {}  # the first client nonce of each nonce, for "session"
        self.log = []
        self.streams = set()
        self._certificate = ""
        self._server = ThreadingHTTPServer((address, port), functools.partial(_Handler, self))
        self._server.handle_error = lambda *_: None  # clients hang up at any moment
        if tls:
            self._use_tls(address)
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def info(self):
        return {"port": self._server.server_port, "certificate": self._certificate}

    def set(self, **options):
        if unknown := options.keys() - DEFAULTS.keys():
            raise ValueError(f"unknown options {unknown}")
        self.options.update(options)

    def requests(self):
        """Every request so far: its "path", its "authorization", whether that was "accepted", and when it came, on the
        monotonic clock ("time")."""
        return list(self.log)

    def new_nonce(self):
        """Forgets the nonce, as a camera does after a while or a restart: answers to it are refused from now on."""
        self.nonce = secrets.token_hex(16)
        self.born[self.nonce] = time.monotonic()

    def refusals(self):
        """How many requests carried credentials that were refused, replays included."""
        return sum(1 for request in self.log if request["authorization"] and not request["accepted"])

    def open_streams(self):
        return len(self.streams)

    def break_off(self):
        """Ends the streams that are running; new ones are served."""
        self.streams.clear()

    def _use_tls(self, address):
        with tempfile.TemporaryDirectory() as folder:
            certificate, key = f"{folder}/certificate", f"{folder}/key"
            subprocess.run(
                ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                 "/CN=camera", "-addext", f"subjectAltName=IP:{address}", "-out", certificate, "-keyout", key],
                check=True, capture_output=True)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(certificate, key)
            with open(certificate) as file:
                self._certificate = file.read()
        self._server.socket = context.wrap_socket(self._server.socket, server_side=True, do_handshake_on_connect=False)


class _Handler(BaseHTTPRequestHandler):
    def __init__(self, camera, *arguments):
        self._camera = camera
        self._options = camera.options
        super().__init__(*arguments)

    def log_message(self, *_):
        pass

    def do_GET(self):
        authorization = self.headers.get("Authorization", "")
        accepted = self._accepts(authorization)
        self._camera.log.append({"path": self.path, "authorization": authorization, "accepted": accepted is True,
                                 "time": time.monotonic()})
        time.sleep(self._options["delay"] + (self._options["slow_answers"].get(self.path, 0) if authorization else 0))
        if authorization and self._options["unanswered"]:
            self.close_connection = True
            self.rfile.read()
            return
        # A count that came before with this nonce is a copy of a good answer: the nonce is stale.
        if accepted == "again" and self._options["fresh_nonce"]:
            self._camera.replays += 1
            accepted = False
            self._camera.log[-1]["replay"] = True
        stale = accepted in ("again", "expired") or (
            accepted and authorization.startswith("Digest") and self._options["stale"])
        if stale:
            self._camera.set(stale=False)
            self._camera.new_nonce()
        stale_refusal = not accepted and authorization.startswith("Digest") and self._options["stale_refusals"]
        if not accepted or stale:
            challenges = self._challenges(
                stale_refusal or (stale and (accepted != "expired" or self._options["says_stale"])))
            self._answer(401, b"Unauthorized", [("WWW-Authenticate", text) for text in challenges])
        elif self.path.startswith("/snapshot"):
            self._answer(200, self._jpeg(), [("Content-Type", "image/jpeg")])
        elif self.path.startswith("/page"):
            self._answer(200, b'<html><body><img src="snapshot.jpg"></body></html>', [("Content-Type", "text/html")])
        elif self.path.startswith("/status/"):
            self._answer(int(self.path.removeprefix("/status/")), b"", [])
        elif self.path == "/redirect":
            self._answer(302, b"", [("Location", self._options["location"])])
        else:
            self._stream()

    def _challenges(self, stale=False):
        if self._options["fresh_nonce"]:
            self._camera.new_nonce()
            self._camera.nonces.add(self._camera.nonce)

        def digest(algorithm):
            qop = f', qop="{self._options["qop"]}"' if self._options["qop"] else ""
            text = f'Digest realm="{REALM}", nonce="{self._camera.nonce}"{qop}, opaque="{OPAQUE}"'
            if self._options["session"]:
                algorithm = (algorithm or "MD5") + "-sess"
            return text + (f", algorithm={algorithm}" if algorithm else "") + (", stale=true" if stale else "")

        basic = f'Basic realm="{REALM}"'
        challenges = {"none": [], "basic": [basic], "digest": [digest(None)], "both": [basic, digest(None)],
                      "sha256": [basic, digest("SHA-256")],
                      "all": [basic, digest("MD5"), digest("SHA-256")]}[self._options["authentication"]]
        if self._options["malformed_first"] and any(text.startswith("Digest") for text in challenges):
            challenges.insert(0, f'Digest realm="{REALM}", qop="auth"')
        return challenges

    def _accepts(self, authorization):
        wanted, user, password = (self._options[name] for name in ("authentication", "user", "password"))
        scheme, _, value = authorization.partition(" ")
        if scheme == "Basic" and wanted in ("basic", "both"):
            return value == base64.b64encode(f"{user}:{password}".encode()).decode()
        if scheme == "Digest" and wanted in ("digest", "both", "sha256", "all"):
            fields = parse_keqv_list(parse_http_list(value))
            algorithm = fields.get("algorithm", "MD5")
            if self._options["session"]:
                if not algorithm.endswith("-sess"):
                    return False
                algorithm = algorithm.removesuffix("-sess")
            offered = {"sha256": ["SHA-256"], "all": ["MD5", "SHA-256"]}.get(wanted, ["MD5"])
            if algorithm not in offered or fields.get("opaque") != OPAQUE or fields.get("uri") != self.path:
                return False
            nonce = fields.get("nonce")
            known = nonce in self._camera.nonces if self._options["fresh_nonce"] else nonce == self._camera.nonce
            if fields.get("username") != user or not known:
                return False
            protection = [fields.get(name, "") for name in ("nc", "cnonce", "qop")] if self._options["qop"] else []
            if protection and protection[2] != "auth":
                return False
            key = _hash(algorithm, user, REALM, password)
            if self._options["session"]:
                key = _hash(algorithm, key, nonce, self._camera.session_cnonces.setdefault(nonce, fields.get("cnonce")))
            expected = _hash(algorithm, key, nonce, *protection, _hash(algorithm, "GET", self.path))
            if fields.get("response") != expected:
                return False
            if protection and (nonce, protection[0]) in self._camera.counts:
                return "again"
            if protection:
                self._camera.counts.add((nonce, protection[0]))
            lifetime = self._options["nonce_lifetime"]
            if lifetime is not None and time.monotonic() - self._camera.born.get(nonce, 0) >= lifetime:
                return "expired"
            return True
        return wanted == "none"

    def _jpeg(self):
        if pictures := self._options["pictures"]:
            return pictures[int(time.monotonic() * self._options["fps"]) % len(pictures)]
        return _picture(*(self._options[name] for name in ("colour", "width", "height")))

    def _answer(self, status, body, headers):
        self.send_response(status)
        for name, value in [*headers, ("Content-Length", len(body))]:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def _stream(self):
        self._camera.streams.add(self)
        try:
            self.send_response(200)
            self.send_header("Content-Type", f"multipart/x-mixed-replace; boundary={BOUNDARY}")
            chunk = self._options["chunked"]
            if chunk:
                self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            write = self.wfile.write
            if chunk:
                def write(data):
                    for start in range(0, len(data), chunk):
                        piece = data[start:start + chunk]
                        self.wfile.write(b"%x\r\n%b\r\n" % (len(piece), piece))
            sent = 0
            while self in self._camera.streams:
                if not self._options["stalled"]:
                    part = self._part()
                    if sent == self._options["frames"]:
                        write(part[: len(part) // 2])
                        return
                    write(part)
                    sent += 1
                if self._options["fps"]:
                    time.sleep(1 / self._options["fps"])
        finally:
            self._camera.streams.discard(self)

    def _part(self):
        jpeg = self._jpeg() + bytes(self._options["padding"])
        length = [f"Content-Length: {len(jpeg)}"] if self._options["content_length"] else []
        lines = [f"--{BOUNDARY}", "Content-Type: image/jpeg", *length, f"X-Timestamp: {time.time()}", "", ""]
        return "\r\n".join(lines).encode() + jpeg + b"\r\n"


if __name__ == "__main__":
    peer.run(MjpegServer)
