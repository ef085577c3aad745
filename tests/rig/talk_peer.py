"""A camera's loudspeaker: takes a POST on a raw TCP connection and keeps the body until the sender hangs up."""

import hashlib
import re
import socketserver
import threading
import time

import peer

REALM = "talk"
NONCE = "0ok0"  # reads like a success to a careless client


def _md5(*parts):
    return hashlib.md5(":".join(parts).encode()).hexdigest()


class _Handler(socketserver.StreamRequestHandler):
    def handle(self):
        lines = []
        while line := self.rfile.readline().decode("latin-1").rstrip("\r\n"):
            lines.append(line)
        if not lines:
            return
        camera = self.server.camera
        talk = dict(head=lines, accepted=not camera.digest or self._is_authorized(lines), body=b"", open=True,
                    opened=camera.clock(), refused=None, closed=None)
        camera.log.append(talk)
        try:
            if not talk["accepted"]:
                if any(line.startswith("Authorization: ") for line in lines):
                    time.sleep(camera.refusal_delay)
                challenge = camera.challenge or f'Digest realm="{REALM}", qop="auth", nonce="{NONCE}"'
                self.wfile.write(b"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n" +
                                 f"WWW-Authenticate: {challenge}\r\n\r\n".encode())
                talk["refused"] = camera.clock()
            # The connection is kept alive, also after a refusal.
            while data := self.rfile.read1():
                talk["body"] += data
        finally:
            talk["open"] = False
            talk["closed"] = camera.clock()

    @staticmethod
    def _is_authorized(lines):
        header = next((line for line in lines if line.startswith("Authorization: Digest ")), "")
        given = dict(re.findall(r'(\w+)="?([^",]*)', header))
        method, target, _ = lines[0].split(" ")
        return given.get("response") == _md5(_md5("admin", REALM, "secret"), NONCE, given.get("nc", ""),
                                             given.get("cnonce", ""), "auth", _md5(method, target))


class TalkPeer:
    def __init__(self, digest=False, challenge="", refusal_delay=0):
        """With `digest` it admits only admin:secret; without, it takes everything and says nothing. A `challenge`
        replaces its Digest challenge, such as one of a scheme that no client here can answer. A refusal of credentials
        comes after `refusal_delay` seconds, as from a camera that takes its time to check them."""
        self.digest = digest
        self.challenge = challenge
        self.refusal_delay = refusal_delay
        self.log = []
        self._start = time.monotonic()
        self._server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), _Handler)
        self._server.camera = self
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def clock(self):
        """Seconds since the peer started."""
        return round(time.monotonic() - self._start, 3)

    def info(self):
        return dict(port=self._server.server_address[1])

    def talks(self):
        """Every connection so far, its body in hexadecimal, with when it was opened, refused and closed (seconds since
        the peer started; None for what did not happen)."""
        return [dict(talk, body=talk["body"].hex()) for talk in self.log]


if __name__ == "__main__":
    peer.run(TalkPeer)
