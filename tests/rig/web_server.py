"""A stand-in for any web server: the maker's, a public-address service, a camera's own pages.

It records every connection and request, and answers each path as a test has told it to; any other with 404.
"""

import base64
import hashlib
import http.server
import os
import re
import ssl
import subprocess
import tempfile
import threading
import time

import peer

REALM = "stand-in, for tests"


def md5(*parts):
    return hashlib.md5(":".join(parts).encode()).hexdigest()


def sha256(*parts):
    return hashlib.sha256(":".join(parts).encode()).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def serve(self):
        site = self.server.site
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        site.received.append(dict(method=self.command, target=self.path, body=body.decode(errors="replace"),
                                  headers=[list(header) for header in self.headers.items()]))
        self.close_connection = True
        self.answer(**site.routes.get(self.path.split("?")[0], dict(status=404)))

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = serve

    def answer(self, status=200, body="", body_base64=None, headers=(), repeat=1, chunked=False, delay=0, raw=None,
               then_stall=False, auth=None, user="admin", password=""):
        """The options of a route.

        The body is sent `repeat` times. `raw` is sent in place of a proper answer. `then_stall` keeps the connection
        open in place of ending the answer. `auth` is a list out of "basic", "digest", "digest-sha256" and
        "digest-sha512-256" (offered, never accepted).
        """
        if auth and not self.is_authorized(auth, user, password):
            return self.answer(401, "Who are you?", headers=[("WWW-Authenticate", self.challenge(a)) for a in auth])
        time.sleep(delay)
        if raw is not None:
            self.wfile.write(raw.encode("latin-1"))
        else:
            data = body.encode() if body_base64 is None else base64.b64decode(body_base64)
            self.send_response(status)
            for name, value in dict(headers).items() if isinstance(headers, dict) else headers:
                self.send_header(name, value)
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            elif not then_stall:
                self.send_header("Content-Length", len(data) * repeat)
            self.end_headers()
            for _ in range(repeat):
                self.wfile.write(b"%x\r\n%b\r\n" % (len(data), data) if chunked else data)
                self.server.site.sent += len(data)
            if chunked and not then_stall:
                self.wfile.write(b"0\r\n\r\n")
        if then_stall:
            self.rfile.read()

    def challenge(self, scheme):
        if scheme == "basic":
            return f'Basic realm="{REALM}"'
        algorithm = {"digest-sha256": "SHA-256", "digest-sha512-256": "SHA-512-256"}.get(scheme, "MD5")
        return f'Digest realm="{REALM}", qop="auth-int, auth", nonce="{self.server.site.nonce}", algorithm={algorithm}'

    def is_authorized(self, schemes, user, password):
        scheme, _, value = self.headers.get("Authorization", "").partition(" ")
        if scheme == "Basic":
            return "basic" in schemes and base64.b64decode(value).decode() == f"{user}:{password}"
        given = {name: re.sub(r"\\(.)", r"\1", quoted) or plain
                 for name, quoted, plain in re.findall(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))', value)}
        h = {"MD5": md5, "SHA-256": sha256}.get(given.get("algorithm", "MD5"))
        if scheme != "Digest" or {md5: "digest", sha256: "digest-sha256", None: None}[h] not in schemes:
            return False
        expected = h(h(user, REALM, password), self.server.site.nonce, given.get("nc", ""), given.get("cnonce", ""),
                     "auth", h(self.command, self.path))
        return [given.get(name) for name in ("username", "uri", "response")] == [user, self.path, expected]


class Listener(http.server.ThreadingHTTPServer):
    request_queue_size = 128

    def server_bind(self):
        # Without the base class's look-up of its own name, which takes long where there is no name server.
        self.socket.bind(self.server_address)

    def finish_request(self, request, client_address):
        site = self.site
        site.accepted.append(client_address)
        try:
            if site.tls:
                with site.tls.wrap_socket(request, server_side=True) as secured:
                    Handler(secured, client_address, self)
            else:
                Handler(request, client_address, self)
        except OSError:
            pass  # the client went away, or refused the certificate
        finally:
            site.ended.append(client_address)


class WebServer:
    def __init__(self, host="127.0.0.1", port=0, tls=False):
        self.host = host
        self.nonce = os.urandom(8).hex()
        self.routes = {}
        self.received = []
        self.accepted = []
        self.ended = []
        self.sent = 0
        self.certificate = ""
        self.tls = self._make_tls() if tls else None
        self.listener = Listener((host, port), Handler)
        self.listener.site = self
        threading.Thread(target=self.listener.serve_forever, daemon=True).start()

    def _make_tls(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                            "-subj", "/CN=stand-in", "-addext", f"subjectAltName=IP:{self.host}", "-keyout", "key",
                            "-out", "certificate"], cwd=folder, check=True, capture_output=True)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(f"{folder}/certificate", f"{folder}/key")
            with open(f"{folder}/certificate") as file:
                self.certificate = file.read()
        return context

    def info(self):
        port = self.listener.socket.getsockname()[1]
        return dict(port=port, url=f"{'https' if self.tls else 'http'}://{self.host}:{port}", certificate=self.certificate)

    def route(self, path, **options):
        self.routes[path] = options

    def requests(self):
        return list(self.received)

    def counts(self):
        return dict(connections=len(self.accepted), open=len(self.accepted) - len(self.ended), sent=self.sent)


if __name__ == "__main__":
    peer.run(WebServer)
