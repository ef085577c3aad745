"""An X display that goes at a chosen request: a relay in front of a real X server, as seen by its clients.

Clients reach it as the display `info()` gives as "display", over an abstract socket of the test's network, and it
passes the bytes both ways to the server named by `server` (a display name such as ":5"). It reads the requests and
the server's answers as far as to count them, to learn the major opcodes of extensions, and to tell the `cut`:

    {"request": 127}                          the first request with that core opcode (127 is NoOperation)
    {"extension": "GLX", "minor": 34}         the first request of an extension, here CreateContextAttribsARB
    {"sequence": 40}                          the client's 40th request
    "occurrence": n                           the n-th such request, not the first
    "after_map": true                         counting only once a window has been mapped
    "answered": true                          the request is passed on, and the display goes once it is answered
                                              (or at the client's next request, whichever comes first)

At the cut every connection is closed and nothing listens any more, as when the server's process dies. Without a
cut it only counts. `requests()` lists what each client asked, as (sequence, name) pairs, and `cut()` tells whether,
and after which request, the display went.
"""

import os
import socket
import struct
import threading

import peer

CORE = {1: "CreateWindow", 8: "MapWindow", 16: "InternAtom", 18: "ChangeProperty", 20: "GetProperty",
        43: "GetInputFocus", 98: "QueryExtension", 127: "NoOperation"}
MAP_WINDOW = 8
QUERY_EXTENSION = 98
REPLY, GENERIC_EVENT = 1, 35


def receive(end):
    """Bytes with the file descriptors that came with them; nothing once the other end has gone."""
    try:
        data, fds, _, _ = socket.recv_fds(end, 65536, 16)
        return data, fds
    except OSError:
        return b"", []


def send(end, data, fds):
    """Passes on bytes with the file descriptors that came with them (shared memory, fences)."""
    if fds:
        sent = socket.send_fds(end, [data], fds)
        data = data[sent:]
        for fd in fds:
            os.close(fd)
    end.sendall(data)


def padded(length):
    return (length + 3) & ~3


class Stream:
    """Splits one direction of a connection into its messages."""

    def __init__(self, setup_length):
        self.data = b""
        self.setup_length = setup_length  # a function of the first bytes, or None once the set-up has passed
        self.little = True

    def feed(self, data):
        self.data += data
        messages = []
        while True:
            size = self.size()
            if size is None or len(self.data) < size:
                return messages
            messages.append(self.data[:size])
            self.data = self.data[size:]

    def u16(self, offset):
        return struct.unpack_from("<H" if self.little else ">H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I" if self.little else ">I", self.data, offset)[0]


class Requests(Stream):
    def __init__(self):
        super().__init__(None)
        self.set_up = False

    def size(self):
        if not self.set_up:
            if len(self.data) < 12:
                return None
            self.little = self.data[0:1] == b"l"
            return 12 + padded(self.u16(6)) + padded(self.u16(8))
        if len(self.data) < 4:
            return None
        length = self.u16(2)
        if length:
            return 4 * length
        return None if len(self.data) < 8 else 4 * self.u32(4)  # a big request


class Answers(Stream):
    def __init__(self, little):
        super().__init__(None)
        self.little = little
        self.set_up = False

    def size(self):
        if not self.set_up:
            return None if len(self.data) < 8 else 8 + 4 * self.u16(6)
        if len(self.data) < 32:
            return None
        kind = self.data[0] & 0x7F
        return 32 + 4 * self.u32(4) if kind in (REPLY, GENERIC_EVENT) else 32


class DisplayRelay:
    def __init__(self, server, cut=None):
        self.server_address = "\0/tmp/.X11-unix/X" + server.lstrip(":").split(".")[0]
        self.want = dict(cut or {})
        self.lock = threading.Lock()
        self.log = []
        self.went_after = None
        self.connections = []
        self.extensions = {}  # major opcode -> name
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for number in range(200, 400):
            try:
                self.listener.bind("\0/tmp/.X11-unix/X%d" % number)
                break
            except OSError:
                continue
        self.display = ":%d" % number
        self.listener.listen(8)
        self.matches = 0
        self.mapped = False
        threading.Thread(target=self.accept, daemon=True).start()

    def info(self):
        return {"display": self.display}

    def requests(self):
        with self.lock:
            return list(self.log)

    def cut(self):
        with self.lock:
            return self.went_after

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.server_address)
            connection = {"client": client, "server": server, "sequence": 0, "awaited": None, "names": {}}
            with self.lock:
                if self.went_after is not None:
                    client.close()
                    server.close()
                    continue
                self.connections.append(connection)
            threading.Thread(target=self.upstream, args=(connection,), daemon=True).start()

    def go(self, after):
        """The server's process dies: every connection ends, and nobody listens any more."""
        if self.went_after is None:
            self.went_after = after
        for connection in self.connections:
            for end in ("client", "server"):
                try:
                    connection[end].shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                connection[end].close()
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()

    def name(self, message):
        opcode = message[0]
        if opcode in self.extensions:
            return "%s:%d" % (self.extensions[opcode], message[1])
        return CORE.get(opcode, str(opcode))

    def is_cut(self, message, sequence):
        want = self.want
        if not want:
            return False
        if want.get("after_map") and not self.mapped:
            return False
        if "sequence" in want:
            hit = sequence == want["sequence"]
        elif "request" in want:
            hit = message[0] == want["request"]
        else:
            hit = self.extensions.get(message[0]) == want["extension"] and message[1] == want["minor"]
        if not hit:
            return False
        self.matches += 1
        return self.matches == want.get("occurrence", 1)

    def upstream(self, connection):
        requests = Requests()
        client, server = connection["client"], connection["server"]
        answers_started = False
        while True:
            data, fds = receive(client)
            if not data:
                break
            forward = []
            with self.lock:
                if self.went_after is not None:
                    break
                for message in requests.feed(data):
                    if not requests.set_up:
                        requests.set_up = True
                        forward.append(message)
                        continue
                    if connection["awaited"] is not None:  # not answered before the client asks again
                        connection["followed"] = True
                        break
                    connection["sequence"] += 1
                    sequence = connection["sequence"]
                    name = self.name(message)
                    self.log.append((sequence, name))
                    if message[0] == QUERY_EXTENSION:
                        length = struct.unpack_from("<H" if requests.little else ">H", message, 4)[0]
                        connection["names"][sequence & 0xFFFF] = message[8:8 + length].decode("latin-1")
                    if message[0] == MAP_WINDOW:
                        self.mapped = True
                    if self.is_cut(message, sequence):
                        if not self.want.get("answered"):
                            self.go((sequence, name))
                            return
                        connection["awaited"] = (sequence, name)
                    forward.append(message)
            if not answers_started:
                answers_started = True
                threading.Thread(target=self.downstream, args=(connection, requests.little), daemon=True).start()
            try:
                send(server, b"".join(forward), fds)
            except OSError:
                break
            with self.lock:
                awaited = connection["awaited"]
                if awaited is not None and connection.get("followed"):
                    self.go(awaited)
                    return
        with self.lock:
            if self.went_after is None:
                try:
                    server.shutdown(socket.SHUT_WR)
                except OSError:
                    pass

    def downstream(self, connection, little):
        answers = Answers(little)
        client, server = connection["client"], connection["server"]
        while True:
            data, fds = receive(server)
            if not data:
                break
            with self.lock:
                if self.went_after is not None:
                    return
                awaited_answer = False
                for message in answers.feed(data):
                    if not answers.set_up:
                        answers.set_up = True
                        continue
                    kind = message[0] & 0x7F
                    sequence = struct.unpack_from("<H" if little else ">H", message, 2)[0]
                    if kind == REPLY and sequence in connection["names"]:
                        if message[8]:
                            self.extensions[message[9]] = connection["names"][sequence]
                        del connection["names"][sequence]
                    awaited = connection["awaited"]
                    if awaited is not None and kind in (0, REPLY) and sequence == awaited[0] & 0xFFFF:
                        awaited_answer = True
            try:
                send(client, data, fds)
            except OSError:
                break
            if awaited_answer:
                with self.lock:
                    self.go(connection["awaited"])
                return
        try:
            client.shutdown(socket.SHUT_WR)
        except OSError:
            pass


if __name__ == "__main__":
    peer.run(DisplayRelay)
