"""A window that holds a profile's launch channel and is too busy to take connections for a while.

It listens on the channel's socket with room for one waiting connection. `stall` stops taking connections and
fills that room, so that a window that connects meanwhile waits in its connect; `drop` ends the connections that it
took, as the end of the window that held the channel does for those that wait to take it over; `accept` takes every
connection again, those that wait and those that come later. `close` ends all and takes the socket away.
"""

import os
import select
import socket
import threading

import peer


class LaunchHolder:
    def __init__(self, path):
        self._path = path
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if os.path.exists(path):
            os.unlink(path)
        self._listener.bind(path)
        self._listener.listen(0)
        self._lock = threading.Lock()
        self._stalled = False
        self._closed = False
        self._taken = []  # connections that are open
        self._accepted = 0  # all that were ever taken, but the one that fills the room
        self._filler = None
        threading.Thread(target=self._serve, daemon=True).start()

    def info(self):
        return dict(path=self._path)

    def _serve(self):
        while True:
            readable, _, _ = select.select([self._listener], [], [], 0.02)
            with self._lock:
                if self._closed:
                    return
                if not readable or self._stalled:
                    continue
                connection, _ = self._listener.accept()
                self._taken.append(connection)
                self._accepted += 1

    def stall(self):
        with self._lock:
            self._stalled = True
        self._filler = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._filler.connect(self._path)

    def drop(self):
        with self._lock:
            for connection in self._taken:
                connection.close()
            self._taken.clear()

    def accept(self):
        with self._lock:
            self._stalled = False
            self._accepted -= 1  # the filler is not a window's

    def accepted(self):
        """How many connections windows have made to this one."""
        with self._lock:
            return self._accepted

    def close(self):
        with self._lock:
            self._closed = True
            for connection in self._taken:
                connection.close()
            self._taken.clear()
            self._listener.close()
            os.unlink(self._path)


if __name__ == "__main__":
    peer.run(LaunchHolder)
