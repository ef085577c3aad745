"""A camera that speaks RTSP but not its HTTP tunnel: a front for an RTSP server that turns HTTP requests away."""

import contextlib
import socket
import threading

import peer


def _copy(source, target):
    with contextlib.suppress(OSError):
        while data := source.recv(65536):
            target.sendall(data)
        target.shutdown(socket.SHUT_WR)


class RtspWithoutTunnel:
    def __init__(self, server_port):
        self._server_port, self._refused = server_port, 0
        self._listener = socket.create_server(("", 0))
        threading.Thread(target=self._accept, daemon=True).start()

    def info(self):
        return {"port": self._listener.getsockname()[1]}

    def refused(self):
        """How many HTTP requests have been turned away."""
        return self._refused

    def _accept(self):
        while True:
            threading.Thread(target=self._serve, args=self._listener.accept()[:1], daemon=True).start()

    def _serve(self, client):
        with client, contextlib.suppress(OSError):
            first = client.recv(65536)
            if first.startswith((b"GET ", b"POST ")):
                self._refused += 1
                client.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                return
            with socket.create_connection(("127.0.0.1", self._server_port)) as server:
                server.sendall(first)
                threading.Thread(target=_copy, args=(client, server), daemon=True).start()
                _copy(server, client)


if __name__ == "__main__":
    peer.run(RtspWithoutTunnel)
