"""An RTSP peer that says what it is told to, for answers that only broken cameras give.

The script maps a method (or GET and POST, the legs of the HTTP tunnel) to a list of replies: the
first request of that method gets the first reply, and so on, the last one repeating. A method
without an entry is met with silence. An entry of a method and the last part of a Request-URI
("SETUP trackID=2") takes the requests for that address, as a camera that ignores the SETUP of a
track. A reply is a list of steps:

    "text"                      sent, with {cseq} and {port} filled in
    {"hex": "2400..."}          sent as bytes
    {"hex": "78", "times": 9}   sent that many times over, waiting while the other end is slow to read
    {"sleep": 0.2}              seconds
    {"udp": "80...", "from": "127.0.0.2", "offset": 0}
                                a datagram to the first SETUP's client port plus the offset
    {"close": true}             closes the connection
    {"close": "unread"}         waits until the next request has come and closes the connection with it unread, so
                                that the system resets the connection; through the tunnel, both legs, the POST leg
                                with the request unread
    {"close": "read"}           reads the next request and closes the connection without answering it

Texts may also hold {transport} (the request's Transport, with a server_port added where it offers
a client_port), {config} (the AAC configuration of the live media), {sps} and {pps} (the parameter
sets of its H.264 in Base64; {pps1} the second PPS with "second_pps") and {length} (the length of
what follows the empty line).

Beside the script, the peer can be a strict camera:

    digest      {"user": "admin", "password": "secret"}: every request, the tunnel's two legs
                included, needs a Digest answer for its own Request-URI; any other gets 401
                A test may change the password (`set_password`) or restart the camera (`restart`, which
                also takes a new nonce, as a camera does when it starts); both drop every connection
    refusal_delay
                seconds that the strict camera takes over each 401, as a camera under load does
    answer_delay
                seconds that it takes over every answer, as a busy recorder does
    slow_until  seconds after the peer starts during which it answers no request that carries credentials:
                those that come meanwhile are answered then, as a recorder does that is slow to check log-ins
                for a while after its boot
    login_delay seconds that it takes over a 401 to a request that carried credentials, as cameras do
                that slow down failed log-ins; a negative number: it never answers such a request
    renew_nonce seconds after which it renews its nonce: the first keep-alive (OPTIONS, GET_PARAMETER) to come
                signed on it after that renews it, whichever connection it comes on, since the camera has one nonce
                for all its clients; every request signed on an older one, of any method and on any connection, gets
                401 with the new nonce, without stale=true, as some cameras do. Such a 401 is a renewal in the
                request log and in `refusals`, not a refused log-in
    renew_at_teardown
                true: a TEARDOWN signed on the nonce that the camera gives now gets 401 with a new nonce, as some
                cameras renew theirs as a session ends; one signed on that new nonce is taken
    renew_at_post
                true: the first POST leg of the tunnel renews the nonce as it comes, as another client's keep-alive
                does between the legs of a camera with one nonce for all its clients: the leg, signed on the nonce
                that the GET leg was taken on, gets 401 and is closed, and the GET leg stays open
    refused_tracks
                the last parts of Request-URIs whose SETUP the strict camera answers with 401 on the nonce that it
                gives, though the credentials are right, as a recorder does for a track that the account may not have
    expire_sessions
                true: a connection whose session has had no request that the camera took within its
                time-out is closed, as recorders end sessions
    request_log a file to which each request is added as a JSON line as it comes (its first line, whether it
                carried credentials, its connection's number, the wall-clock time) and, under the same number,
                once it is answered (whether the camera took it, whether a 401 to it only renewed the nonce, and
                when), so that a run of the app can be counted on the wire
    addresses   the only Request-URIs that RTSP requests may name, with {port} filled in; any
                other gets 404
    media       {"video": "jpeg" or "h264", "audio": "pcmu", "pcma" or "aac", "units": 4,
                "in_band": false, "second_pps": true}: after the answer to PLAY, live media
                (live_media.py), interleaved on the connection or as datagrams to the client ports of
                the SETUPs, video first
    media_packets
                the live media of each session stop after that many packets, while its connection stays
                open, as a stream does whose source has stalled
"""

import asyncio
import base64
import collections
import json
import os
import hashlib
import re
import select
import socket
import struct
import threading
import time

import live_media
import peer

END_OF_HEADER = b"\r\n\r\n"


def header(request, name):
    match = re.search(rf"^{name}:\s*(.*?)\r$", request, re.IGNORECASE | re.MULTILINE)
    return match.group(1) if match else ""


async def read_tunnelled(reader):
    """One request from the POST leg, where each is encoded by itself."""
    request = b""
    while not request.endswith(END_OF_HEADER):
        request += base64.b64decode(await reader.readexactly(4), validate=True)
    return request


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


class Digest:
    """Checks each request's Digest answer (RFC 2617), its "uri" against the request's own Request-URI."""

    REALM = "strict camera"

    def __init__(self, user, password):
        self.user, self.password = user, password
        self.nonce = "5e2a1f07"
        self.since = time.monotonic()

    def renew(self):
        self.nonce = "%08x" % (int(self.nonce, 16) + 1)
        self.since = time.monotonic()

    def nonce_of(self, authorization):
        match = re.search(r'nonce="([^"]*)"', authorization)
        return match.group(1) if match else ""

    def challenge(self):
        return f'WWW-Authenticate: Digest realm="{self.REALM}", nonce="{self.nonce}", qop="auth"\r\n'

    def accepts(self, method, target, authorization):
        scheme, _, rest = authorization.partition(" ")
        values = {}
        for name, quoted, plain in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', rest):
            values[name.lower()] = quoted or plain
        if scheme.lower() != "digest" or values.get("uri") != target:
            return False
        if (values.get("username"), values.get("realm"), values.get("nonce")) != (self.user, self.REALM, self.nonce):
            return False
        secret = md5(f"{self.user}:{self.REALM}:{self.password}")
        request = md5(f"{method}:{target}")
        if values.get("qop"):
            expected = md5(f"{secret}:{self.nonce}:{values.get('nc')}:{values.get('cnonce')}:auth:{request}")
        else:
            expected = md5(f"{secret}:{self.nonce}:{request}")
        return values.get("response", "").lower() == expected


class Connection:
    """What one RTSP session has set up: a channel or a client port for each SETUP, and the media sent to them."""

    def __init__(self, writer):
        self.writer = writer
        self.requests = None  # the leg that carries its requests: (reader, writer, whether tunnelled)
        self.tracks = []  # ("tcp", channel) or ("udp", client port)
        self.media = None
        self.timeout = None  # of its session, once set up
        self.taken = time.monotonic()  # when the camera last took a request of it
        self.renewals = 0  # 401s that only renewed the nonce since it last took a request

    def stop(self):
        if self.media:
            self.media.stop()
            self.media = None


class ScriptedRtsp:
    def __init__(
        self,
        script,
        digest=None,
        addresses=None,
        media=None,
        refusal_delay=0,
        answer_delay=0,
        login_delay=0,
        slow_until=0,
        renew_nonce=None,
        renew_at_teardown=False,
        renew_at_post=False,
        refused_tracks=(),
        expire_sessions=False,
        request_log=None,
        media_packets=None,
    ):
        self.script = script
        self.refusal_delay = refusal_delay
        self.answer_delay = answer_delay
        self.login_delay = login_delay
        self.ready_at = time.monotonic() + slow_until
        self.renew_nonce = renew_nonce
        self.renew_at_teardown = renew_at_teardown
        self.renew_at_post = renew_at_post
        self.refused_tracks = set(refused_tracks)
        self.teardown_nonce = None  # given as a TEARDOWN came: the next TEARDOWN signed on it is taken
        self.expire_sessions = expire_sessions
        self.end_at_refusal = False
        self.lost_at_refusal = 0
        self.readers = {}
        self.expired = 0
        self.renewals = 0
        self.most_renewals = 0
        self.request_log = open(request_log, "a", buffering=1) if request_log else None
        self.digest = Digest(**digest) if digest else None
        self.addresses = addresses
        self.media = media
        self.media_packets = media_packets
        self.counts = collections.Counter()
        self.get_legs = {}
        self.client_port = 0
        self.received = []
        self.refused = []
        self.open = 0
        self.accepted = 0
        self.writers = set()
        self.loop = asyncio.new_event_loop()
        self.server = self.loop.run_until_complete(asyncio.start_server(self.serve, "127.0.0.1", 0))
        self.port = self.server.sockets[0].getsockname()[1]
        self.datagrams = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.datagrams.bind(("127.0.0.1", 0))
        threading.Thread(target=self.loop.run_forever, daemon=True).start()

    def info(self):
        return {"port": self.port}

    def lost_when_ended(self):
        """How many requests with credentials of other sessions, read and not yet answered or still unread, went with
        the connections that it ended as it refused a request (`end_at_refusal`)."""
        return self.lost_at_refusal

    def requests(self):
        """Every request so far: its text, whether it came through the tunnel, when, whether the camera took it,
        and when it was answered (none while it is not)."""
        return list(self.received)

    def most_logins_at_once(self):
        """The most requests with credentials that were ever waiting for their answers at once."""
        events = []
        for request in self.received:
            # The tunnel's POST leg is never answered; its credentials go with the GET leg's log-in.
            if "\r\nAuthorization: " in request["text"] and not request["text"].startswith("POST "):
                events += [(request["time"], 1), (request.get("answered") or float("inf"), -1)]
        most = pending = 0
        for _, change in sorted(events, key=lambda event: (event[0], event[1])):
            pending += change
            most = max(most, pending)
        return most

    def expired_sessions(self):
        """How many connections it has closed because their sessions had nothing taken within their time-outs."""
        return self.expired

    def nonce_renewals(self):
        return self.renewals

    def most_renewals_in_a_row(self):
        """The most 401s that only renewed the nonce, one after another on a connection, between requests taken."""
        return self.most_renewals

    def refusals(self):
        """The request line and status of every request that the strict camera refused."""
        return list(self.refused)

    def open_connections(self):
        return self.open

    def connections(self):
        """How many connections have been accepted so far."""
        return self.accepted

    async def serve(self, reader, writer):
        answers, tunnelled = writer, False
        connection = Connection(writer)
        connection.requests = (reader, writer, False)
        self.open += 1
        self.accepted += 1
        connection_number = self.accepted
        self.writers.add(writer)
        self.readers[writer] = reader
        expiry = asyncio.ensure_future(self.expire(connection)) if self.expire_sessions else None
        try:
            while True:
                read = read_tunnelled(reader) if tunnelled else reader.readuntil(END_OF_HEADER)
                request = (await read).decode()
                entry = {"text": request, "tunnelled": tunnelled, "time": time.monotonic(), "taken": False}
                self.received.append(entry)
                self.log(entry, connection_number)
                if request.startswith("GET "):
                    self.get_legs[header(request, "x-sessioncookie")] = connection
                elif request.startswith("POST "):
                    if await self.refuse(request, writer):
                        writer.close()
                        continue
                    connection = self.get_legs[header(request, "x-sessioncookie")]
                    connection.requests = (reader, writer, True)
                    answers, tunnelled = connection.writer, True
                answered = await self.refuse(request, answers, entry)
                if entry.get("renewal"):
                    connection.renewals += 1
                    self.most_renewals = max(self.most_renewals, connection.renewals)
                if not answered:
                    entry["taken"] = True
                    connection.taken = time.monotonic()
                    connection.renewals = 0
                    answered = await self.reply(request, answers, connection)
                entry["answered"] = time.monotonic() if answered else None
                self.log(entry, connection_number)
        except (asyncio.IncompleteReadError, ConnectionError):
            writer.close()
            connection.stop()
            self.open -= 1
            self.writers.discard(writer)
            self.readers.pop(writer, None)
            if expiry:
                expiry.cancel()

    def log(self, entry, connection_number):
        """A line when the request comes, and another with the same number once it has been answered."""
        if not self.request_log:
            return
        offset = time.time() - time.monotonic()
        text = entry["text"]
        line = {"number": id(entry), "request": text.split("\r\n", 1)[0], "connection": connection_number}
        if "answered" in entry:
            line |= {"taken": entry["taken"], "renewal": entry.get("renewal", False)}
            line["answered"] = entry["answered"] + offset if entry["answered"] else None
        else:
            line |= {"credentials": "\r\nAuthorization: " in text, "time": entry["time"] + offset}
        self.request_log.write(json.dumps(line) + "\n")

    async def expire(self, connection):
        while True:
            await asyncio.sleep(0.05)
            if connection.timeout and time.monotonic() - connection.taken > connection.timeout:
                self.expired += 1
                connection.writer.transport.abort()
                return

    def set_password(self, password, keep_sessions=False, end_at_refusal=False):
        """The user changes the camera's password; the camera ends every session, as many do then, or keeps them. Or
        it keeps them until it has refused a request with the old password, and then ends them all, leaving that
        request unanswered, as a camera does whose sessions end a moment after the change: it has counted the
        refusal, which the app never hears."""
        self.digest.password = password
        self.end_at_refusal = end_at_refusal
        if not keep_sessions and not end_at_refusal:
            self.drop()

    def set_login_delay(self, seconds):
        """The camera takes so long over a wrong password from now on; negative: it never answers one."""
        self.login_delay = seconds

    def set_answer_delay(self, seconds):
        """The camera takes so long over each answer from now on, as a busy recorder does."""
        self.answer_delay = seconds

    def restart(self):
        """The camera starts again: every connection ends, and the nonces that it gave before are no longer known."""
        self.digest.nonce = "%08x" % (int(self.digest.nonce, 16) + 1)
        self.drop()

    def drop(self):
        async def close_all():
            for writer in list(self.writers):
                writer.transport.abort()

        asyncio.run_coroutine_threadsafe(close_all(), self.loop).result()

    async def refuse(self, request, writer, entry=None):
        """Answers a request that a strict camera would not take, and says whether it did."""
        method, target, version = request.split("\r\n", 1)[0].split(" ", 2)
        protocol = version.split("/")[0]
        start = f"{protocol}/1.0 %s\r\nCSeq: {header(request, 'CSeq')}\r\n"
        status = ""
        authorization = header(request, "Authorization")
        renewal = False
        if self.digest and self.renew_nonce is not None:
            keeps_alive = method in ("OPTIONS", "GET_PARAMETER")
            if keeps_alive and time.monotonic() - self.digest.since > self.renew_nonce and self.digest.nonce_of(authorization) == self.digest.nonce:
                self.digest.renew()
            renewal = bool(authorization) and self.digest.nonce_of(authorization) != self.digest.nonce
        if self.digest and self.renew_at_post and method == "POST":
            self.renew_at_post = False
            self.digest.renew()
            renewal = bool(authorization)
        if self.digest and self.renew_at_teardown and method == "TEARDOWN":
            if self.digest.nonce_of(authorization) == self.digest.nonce:
                if self.digest.nonce == self.teardown_nonce:
                    self.teardown_nonce = None
                else:
                    self.digest.renew()
                    self.teardown_nonce = self.digest.nonce
            renewal = bool(authorization) and self.digest.nonce_of(authorization) != self.digest.nonce
        refused_track = method == "SETUP" and target.rsplit("/", 1)[-1] in self.refused_tracks
        if self.digest and (refused_track or not self.digest.accepts(method, target, authorization)):
            status, text = "401", start % "401 Unauthorized" + self.digest.challenge() + "\r\n"
        elif self.addresses is not None and protocol == "RTSP":
            if target not in (address.replace("{port}", str(self.port)) for address in self.addresses):
                status, text = "404", start % "404 Not Found" + "\r\n"
        if not status:
            return False
        self.refused.append(
            {"request": f"{method} {target}", "status": int(status), "credentials": bool(authorization), "renewal": renewal}
        )
        self.renewals += renewal
        if entry is not None:
            entry["renewal"] = renewal
        if status == "401" and authorization and self.end_at_refusal:
            self.end_at_refusal = False
            self.lost_at_refusal = self.unanswered_requests(entry) + sum(map(self.unread_requests, self.writers))
            for other in list(self.writers):
                other.transport.abort()
            return True
        if status == "401" and authorization and self.login_delay:
            if self.login_delay < 0:
                await asyncio.Event().wait()  # it never answers; the connection ends only from the other side
            await asyncio.sleep(self.login_delay)
        if status == "401" and self.refusal_delay:
            await asyncio.sleep(self.refusal_delay)  # it has counted the log-in on receipt
        if authorization:
            await self.until_ready()
        if self.answer_delay:
            await asyncio.sleep(self.answer_delay)
        writer.write(text.encode())
        return True

    def unanswered_requests(self, refused):
        """The requests with credentials, other than `refused`, that it has read and not answered (the tunnel's POST
        legs are never answered)."""
        return sum(
            1
            for entry in self.received
            if entry is not refused and "answered" not in entry and not entry["text"].startswith("POST ")
            and "\r\nAuthorization: " in entry["text"]
        )

    def unread_requests(self, writer):
        """The requests with credentials that have come on a connection and that it has not read yet."""
        pending = bytes(self.readers[writer]._buffer)
        sock = writer.get_extra_info("socket")
        if sock is not None and sock.fileno() >= 0:
            with socket.socket(fileno=os.dup(sock.fileno())) as peek:  # the transport's own socket cannot peek
                try:
                    pending += peek.recv(1 << 16, socket.MSG_PEEK | socket.MSG_DONTWAIT)
                except BlockingIOError:
                    pass
        if not pending.startswith((b"OPTIONS ", b"GET_PARAMETER ", b"SETUP ", b"PLAY ", b"DESCRIBE ", b"TEARDOWN ")):
            # The tunnel's request leg carries its requests in Base64.
            text = pending.replace(b"\r", b"").replace(b"\n", b"")
            try:
                pending = base64.b64decode(text[: len(text) // 4 * 4])
            except ValueError:
                return 0
        return pending.count(b"\r\nAuthorization: ")

    async def until_ready(self):
        """Holds an answer back while the camera is still slow after its start."""
        if (wait := self.ready_at - time.monotonic()) > 0:
            await asyncio.sleep(wait)

    async def reply(self, request, writer, connection):
        method = request.split()[0]
        transport = header(request, "Transport")
        ports = re.search(r"client_port=(\d+)", request)
        if ports and not header(request, "Session"):
            self.client_port = int(ports.group(1))
        if method == "SETUP":
            channel = re.search(r"interleaved=(\d+)", transport)
            connection.tracks.append(("udp", int(ports.group(1))) if ports else ("tcp", int(channel.group(1))))
            if ports:
                transport += ";server_port=%d-%d" % (self.port, self.port + 1)
        key = f"{method} {request.split()[1].rsplit('/', 1)[-1]}"
        if key not in self.script:
            key = method
        replies = self.script.get(key, [[]])
        steps = replies[min(self.counts[key], len(replies) - 1)]
        self.counts[key] += 1
        if steps and header(request, "Authorization"):
            await self.until_ready()
        if self.answer_delay and steps:
            await asyncio.sleep(self.answer_delay)
        for step in steps:
            if isinstance(step, str):
                text = self.fill(step, request, writer, transport)
                timeout = re.search(r"^Session:.*?;\s*timeout=(\d+)", text, re.MULTILINE)
                if timeout:
                    connection.timeout = int(timeout.group(1))
                writer.write(text.encode())
            elif "hex" in step:
                data = bytes.fromhex(step["hex"])
                for _ in range(step.get("times", 1)):
                    writer.write(data)
                    await writer.drain()
            elif "sleep" in step:
                await asyncio.sleep(step["sleep"])
            elif "udp" in step:
                self.send_datagram(step)
            elif step["close"] == "unread":
                await self.close_unread(writer, connection)
            elif step["close"] == "read":
                await self.read_and_close(writer, connection)
            else:
                writer.close()
        if method == "PLAY" and self.media and not connection.media:
            connection.media = live_media.LiveMedia(self.media, lambda track, data: self.send(connection, track, data))
        elif method == "TEARDOWN":
            connection.stop()
        return bool(steps)

    async def close_unread(self, writer, connection):
        _, leg, _ = connection.requests
        leg.transport.pause_reading()  # what comes now stays with the system
        descriptor = leg.get_extra_info("socket").fileno()
        await self.loop.run_in_executor(None, select.select, [descriptor], [], [])
        leg.close()
        writer.close()

    async def read_and_close(self, writer, connection):
        reader, leg, tunnelled = connection.requests
        request = (await (read_tunnelled(reader) if tunnelled else reader.readuntil(END_OF_HEADER))).decode()
        self.received.append({"text": request, "tunnelled": tunnelled, "time": time.monotonic(), "taken": False})
        leg.close()
        writer.close()

    def fill(self, text, request, writer, transport):
        text = text.replace("{cseq}", header(request, "CSeq")).replace("{transport}", transport)
        text = text.replace("{port}", str(writer.get_extra_info("sockname")[1]))
        text = text.replace("{config}", live_media.aac_config())
        if "{sps}" in text or "{pps" in text:
            second_pps = bool(self.media and self.media.get("second_pps"))
            sets = live_media.h264_parameter_sets(second_pps)
            for name, value in zip(("{sps}", "{pps}", "{pps1}"), sets):
                text = text.replace(name, value)
        _, _, body = text.partition("\r\n\r\n")
        return text.replace("{length}", str(len(body.encode())))

    def send(self, connection, track, packet):
        """Called on GStreamer's threads."""
        if track >= len(connection.tracks):
            return
        kind, number = connection.tracks[track]
        if self.media_packets is not None:
            connection.packets_sent = getattr(connection, "packets_sent", 0) + 1
            if connection.packets_sent > self.media_packets:
                return
        if kind == "udp":
            self.datagrams.sendto(packet, ("127.0.0.1", number))
        else:
            frame = b"$" + struct.pack(">BH", number, len(packet)) + packet
            self.loop.call_soon_threadsafe(self.write_frame, connection.writer, frame)

    @staticmethod
    def write_frame(writer, frame):
        if not writer.is_closing():
            writer.write(frame)

    def send_datagram(self, step):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.bind((step.get("from", "127.0.0.1"), 0))
            port = self.client_port + step.get("offset", 0)
            sender.sendto(bytes.fromhex(step["udp"]), ("127.0.0.1", port))


if __name__ == "__main__":
    peer.run(ScriptedRtsp)
