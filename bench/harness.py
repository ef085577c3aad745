"""What the benchmarks are made of: processes and their costs, the observed app, and a camera that tells the time."""

import bisect
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# KESTROVE_PROGRAMS names another build's programs, such as build/asan/bin.
PROGRAMS = Path(os.environ.get("KESTROVE_PROGRAMS", ROOT / "build" / "release" / "bin"))

# Each picture of this stream shows its number in the loop as six black or white squares at its top left, lowest bit
# first. The opacity has to be given: left out, FFmpeg 5.1 makes the squares transparent.
LOOP = 50
NUMBERED = "split[a][b];[b]crop=384:64:0:0,geq=lum='16+219*mod(floor(N/2^floor(X/64)),2)':cb=128:cr=128:a=255[n];[a][n]overlay"


def report(what, value, target, met):
    print(f"{'met   ' if met else 'MISSED'} {what}: {value} (target: {target})", flush=True)


class Process:
    """A program that runs for the length of a `with` block."""

    def __init__(self, command, **options):
        self.started = time.monotonic()
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        self.process = subprocess.Popen(command.split() if isinstance(command, str) else command, **quiet | options)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()

    def cpu(self):
        """Seconds so far, of all its threads."""
        fields = Path(f"/proc/{self.process.pid}/stat").read_text().rpartition(")")[2].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def memory(self):
        """Megabytes, with shared pages divided among those who share them."""
        return self._megabytes("Pss:")

    def own_memory(self):
        """Megabytes that no file backs. Unlike `memory`, this does not move when other programs start or end."""
        return self._megabytes("Anonymous:")

    def _megabytes(self, field):
        return int(Path(f"/proc/{self.process.pid}/smaps_rollup").read_text().split(field)[1].split()[0]) / 1024


def cores_used(processes, seconds):
    before = sum(process.cpu() for process in processes)
    time.sleep(seconds)
    return (sum(process.cpu() for process in processes) - before) / seconds


class Peer(Process):
    """A simulated camera of tests/rig, in a process of its own. `launcher` goes before its command line."""

    def __init__(self, module, launcher=(), **options):
        command = [*launcher, sys.executable, "-B", "-m", module, json.dumps(options)]
        super().__init__(command, cwd=ROOT / "tests" / "rig", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = json.loads(self.process.stdout.readline())["result"]["port"]

    def call(self, method, /, **arguments):
        """Calls a method of the peer, as a test does."""
        self.process.stdin.write((json.dumps({"method": method, "arguments": arguments}) + "\n").encode())
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer["result"]


def camera(address, kind=3, **members):
    """A record of the camera list: by default RTSP over TCP."""
    return {"gID": str(uuid.uuid4()), "sName": "Camera", "mvtTye": kind, "sAddress": address, "transportProtocol": 2} | members


class App(Process):
    """bench_app on a profile of its own. With `side` it opens the cameras as a wall, with `watch` the first one.

    `settings` go into the new profile. With `profile`, the app starts again on that of an earlier App, as it left it.
    With `pauses`, each "second" event also tells the UI thread's longest pause, measured by a timer that wakes it
    every 5 ms, which costs CPU of its own.
    """

    def __init__(self, cameras, side=0, watch=False, settings=None, profile=None, pauses=False, **options):
        self._profile = profile or tempfile.TemporaryDirectory()
        self.profile = self._profile
        home = Path(self._profile.name)
        layout = str(uuid.uuid4())
        files = {"kestrove/DictDevice.data": {record["gID"]: record for record in cameras}}
        if side:
            cells = {f"{i // side},{i % side}": {"ni": record} for i, record in enumerate(cameras)}
            files[f"kestrove/multi_view/{layout}"] = {"guid": layout, "iRowCount": side, "iColumnCount": side, "dictStreamInfo": cells}
            files["kestrove/settings.json"] = {"bStartWithMultiView": True, "LastMultiViewConfiguration": layout}
        if settings:
            files["kestrove/settings.json"] = files.get("kestrove/settings.json", {}) | settings
        for name, content in files.items() if not profile else ():
            (home / name).parent.mkdir(parents=True, exist_ok=True)
            (home / name).write_text(json.dumps(content))

        command = [PROGRAMS / "bench_app", *([f"GID={cameras[0]['gID']}"] if watch else [])]
        environment = os.environ | {"XDG_CONFIG_HOME": str(home), "XDG_DATA_HOME": str(home),
                                    "KESTROVE_BENCH_PAUSES": "1" if pauses else "0"}
        super().__init__(command, env=environment, stdout=subprocess.PIPE, **options)
        self._events = []
        threading.Thread(target=self._listen, daemon=True).start()

    def _listen(self):
        for line in self.process.stdout:
            self._events.append(json.loads(line))

    def events(self, name, since=0):
        return [event for event in list(self._events) if event["event"] == name and event["time"] >= since]

    def seconds_until(self, name):
        """From the launch to the first such event."""
        while not self.events(name):
            if time.monotonic() > self.started + 60:
                raise TimeoutError(f"The app showed no {name}.")
            time.sleep(0.02)
        return self.events(name)[0]["time"] - self.started


class Relay:
    """Stands between the app and a NUMBERED stream over TCP, and notes when each picture's last packet passes."""

    def __init__(self, port):
        self._passed = [[] for _ in range(LOOP)]
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.port = self._listener.getsockname()[1]
        threading.Thread(target=self._serve, args=(port,), daemon=True).start()

    def _serve(self, port):
        while True:
            app, _ = self._listener.accept()
            server = socket.create_connection(("127.0.0.1", port))
            app.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self._pass_requests, args=(app, server), daemon=True).start()
            threading.Thread(target=self._pass_stream, args=(server, app), daemon=True).start()

    @staticmethod
    def _pass_requests(app, server):
        try:
            while data := app.recv(65536):
                server.sendall(data)
        except OSError:
            pass

    def _pass_stream(self, server, app):
        stream, number = server.makefile("rb"), 0
        try:
            while first := stream.read(1):
                if first != b"$":
                    app.sendall(first + stream.readline())
                    continue
                head = stream.read(3)
                packet = stream.read(int.from_bytes(head[1:], "big"))
                if head[0] == 0 and packet[1] & 0x80:
                    self._passed[number % LOOP].append(time.monotonic())
                    number += 1
                app.sendall(first + head + packet)
        except (OSError, IndexError):
            pass

    def lag(self, pictures):
        """The median, in milliseconds, from a picture's last packet to its being on the screen."""
        lags = []
        for picture in pictures:
            passed = self._passed[picture["number"]]
            if before := bisect.bisect(passed, picture["time"]):
                lags.append(1000 * (picture["time"] - passed[before - 1]))
        return statistics.median(lags)
