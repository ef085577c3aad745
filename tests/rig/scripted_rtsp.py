"""An RTSP peer that says what it is told to, for answers that only broken cameras give.

The script maps a method (or GET and POST, the legs of the HTTP tunnel) to a list of replies: the
first request of that method gets the first reply, and so on, the last one repeating. A method
without an entry is met with silence. A reply is a list of steps:

    "text"                      sent, with {cseq} and {port} filled in
    {"hex": "2400..."}          sent as bytes
    {"hex": "78", "times": 9}   sent that many times over, waiting while the other end is slow to read
    {"sleep": 0.2}              seconds
    {"udp": "80...", "from": "127.0.0.2", "offset": 0}
                                a datagram to the first SETUP's client port plus the offset
    {"close": true}             closes the connection
"""

import asyncio
import base64
import collections
import re
import socket
import threading
import time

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


class ScriptedRtsp:
    def __init__(self, script):
        self.script = script
        self.counts = collections.Counter()
        self.get_legs = {}
        self.client_port = 0
        self.received = []
        self.open = 0
        loop = asyncio.new_event_loop()
        self.server = loop.run_until_complete(asyncio.start_server(self.serve, "127.0.0.1", 0))
        threading.Thread(target=loop.run_forever, daemon=True).start()

    def info(self):
        return {"port": self.server.sockets[0].getsockname()[1]}

    def requests(self):
        """Every request so far: its text, whether it came through the tunnel, and when."""
        return list(self.received)

    def open_connections(self):
        return self.open

    async def serve(self, reader, writer):
        answers, tunnelled = writer, False
        self.open += 1
        try:
            while True:
                read = read_tunnelled(reader) if tunnelled else reader.readuntil(END_OF_HEADER)
                request = (await read).decode()
                self.received.append({"text": request, "tunnelled": tunnelled, "time": time.monotonic()})
                if request.startswith("GET "):
                    self.get_legs[header(request, "x-sessioncookie")] = writer
                elif request.startswith("POST "):
                    answers, tunnelled = self.get_legs[header(request, "x-sessioncookie")], True
                await self.reply(request, answers)
        except (asyncio.IncompleteReadError, ConnectionError):
            writer.close()
            self.open -= 1

    async def reply(self, request, writer):
        method = request.split()[0]
        ports = re.search(r"client_port=(\d+)", request)
        if ports and not header(request, "Session"):
            self.client_port = int(ports.group(1))
        replies = self.script.get(method, [[]])
        steps = replies[min(self.counts[method], len(replies) - 1)]
        self.counts[method] += 1
        for step in steps:
            if isinstance(step, str):
                text = step.replace("{cseq}", header(request, "CSeq"))
                port = writer.get_extra_info("sockname")[1]
                writer.write(text.replace("{port}", str(port)).encode())
            elif "hex" in step:
                data = bytes.fromhex(step["hex"])
                for _ in range(step.get("times", 1)):
                    writer.write(data)
                    await writer.drain()
            elif "sleep" in step:
                await asyncio.sleep(step["sleep"])
            elif "udp" in step:
                self.send_datagram(step)
            else:
                writer.close()

    def send_datagram(self, step):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.bind((step.get("from", "127.0.0.1"), 0))
            port = self.client_port + step.get("offset", 0)
            sender.sendto(bytes.fromhex(step["udp"]), ("127.0.0.1", port))


if __name__ == "__main__":
    peer.run(ScriptedRtsp)
