"""The device's HTTP server: SOAP by POST, snapshots by GET."""

import contextlib
import socketserver
import threading
from http.server import BaseHTTPRequestHandler

from .device import Device
from .snapshots import Snapshots


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        text = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self._send(self.server.device.call(self.path, text, self.headers.get("SOAPAction", "")))

    def do_GET(self):
        self._send(self.server.snapshots.get(self.path, self.headers.get("Authorization", "")))

    def _send(self, answer):
        self.close_connection = True
        if answer is None:
            return
        self.send_response(answer.status)
        for name, value in {**answer.headers, "Content-Length": len(answer.body), "Connection": "close"}.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(answer.body)

    def handle(self):
        with contextlib.suppress(ConnectionError):  # a client may give up on a stalled request
            super().handle()

    def log_message(self, *_arguments):
        pass


class DeviceServer(socketserver.ThreadingTCPServer):
    """Serves in the background for as long as the process lives."""

    allow_reuse_address = True
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, options):
        super().__init__((options.host, options.port), _Handler)
        self.port = self.server_address[1]
        self.device = Device(options, self.port)
        self.snapshots = Snapshots(self.device)
        threading.Thread(target=self.serve_forever, daemon=True).start()
