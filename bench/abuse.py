"""A wall that records while its network, its cameras, its disk and the app itself fail. scripts/abuse runs this.

Each camera serves from a network namespace of its own, joined to the app's by a veth pair whose traffic nftables
can drop. Between the faults, and at the end, it checks that the app lives and its UI thread moves, that every cell
plays again, that the sanitizers said nothing, and that every recording plays. Needs to be root of its own network
and mount namespaces, as scripts/isolate makes them.

    python3 abuse.py [--minutes 20] [--seed N] [--faults NAME,...] [--keep FOLDER]
"""

import argparse
import contextlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from harness import App, Peer, Process, camera

os.environ["PATH"] += ":/usr/sbin:/sbin"

RTSP_PORT, HTTP_PORT = 8554, 8080
UDP, TCP, HTTP = 0, 2, 3  # the camera list's transports
# The kinds of camera on the wall: RTSP interleaved on TCP, in datagrams and through the HTTP tunnel, and MJPEG.
CAMERAS = [
    ("rtsp", TCP, {"audio": "aac"}), ("rtsp", TCP, {"codec": "h265"}), ("rtsp", UDP, {}), ("rtsp", UDP, {"audio": "pcmu"}),
    ("rtsp", HTTP, {}), ("rtsp", HTTP, {"pattern": "smptebars"}), ("rtsp", TCP, {"audio": "pcmu"}), ("mjpeg", 0, {}),
    ("mjpeg", 0, {}),
]
SANITIZERS = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")
RECORDING_MINUTES = 2
DISK_MB = 1536


def sh(*command):
    subprocess.run(command, check=True)


class Link:
    """A camera's network namespace and the veth pair to it, whose traffic both ways can be thinned or cut."""

    def __init__(self, number):
        self.name, self.number = f"cam{number}", number
        self.app_end, self.address = f"{self.name}a", f"10.78.{number}.2"
        sh("ip", "netns", "add", self.name)
        sh("ip", "link", "add", self.app_end, "type", "veth", "peer", "name", "eth0", "netns", self.name)
        sh("ip", "address", "add", f"10.78.{number}.1/24", "dev", self.app_end)
        sh("ip", "link", "set", self.app_end, "up")
        for command in (["address", "add", f"{self.address}/24", "dev", "eth0"], ["link", "set", "eth0", "up"],
                        ["link", "set", "lo", "up"]):
            sh("ip", "-n", self.name, *command)

    def drop(self, percent):
        """Drops that share of the packets each way: 0 none, 100 all."""
        chain = f"inet abuse {self.name}"
        sh("nft", "flush", "chain", *chain.split())
        if percent >= 100:
            sh("nft", "add", "rule", *chain.split(), "drop")
        elif percent > 0:
            sh("nft", "add", "rule", *chain.split(), "numgen", "random", "mod", "100", "<", str(percent), "drop")

    def launcher(self):
        return ["ip", "netns", "exec", self.name]


def make_firewall(links):
    rules = ["table inet abuse {"]
    for link in links:
        rules.append(f"chain {link.name} {{ }}")
    for hook in ("input", "output"):
        device = "iifname" if hook == "input" else "oifname"
        rules.append(f"chain {hook} {{ type filter hook {hook} priority 0;")
        rules += [f"{device} {link.app_end} jump {link.name}" for link in links]
        rules.append("}")
    rules.append("}")
    subprocess.run(["nft", "-f", "-"], input="\n".join(rules), text=True, check=True)


class Camera:
    """A rig server in its namespace, on a fixed port so that it can be restarted where the app expects it."""

    def __init__(self, link, kind, protocol, stream):
        self.link, self.kind, self.stream = link, kind, stream
        self.port = RTSP_PORT if kind == "rtsp" else HTTP_PORT
        if kind == "rtsp":
            self.record = camera(f"rtsp://{link.address}:{self.port}/stream", sName=link.name, transportProtocol=protocol)
        else:
            self.record = camera(f"http://{link.address}:{self.port}/video", kind=2, sName=link.name)
        self.peer = None
        self.start()

    def start(self):
        if self.kind == "rtsp":
            self.peer = Peer("rtsp_server", launcher=self.link.launcher(), port=self.port, streams=[self.stream])
        else:
            self.peer = Peer("mjpeg_server", launcher=self.link.launcher(), address="0.0.0.0", port=self.port)

    def stop(self):
        self.peer.process.kill()
        self.peer.process.wait()

    def records(self):
        return self.kind == "rtsp"


class Run:
    def __init__(self, minutes, seed):
        self.deadline = time.monotonic() + 60 * minutes
        self.random = random.Random(seed)
        self.injected, self.checks, self.failed_checks, self.failures = [], 0, 0, []
        self.folder = Path(tempfile.mkdtemp(prefix="recordings-"))
        sh("mount", "-t", "tmpfs", "-o", f"size={DISK_MB}m", "abuse", str(self.folder))
        self.logs = Path(tempfile.mkdtemp(prefix="abuse-logs-"))
        self.app, self.profile, self.starts, self.stall, self.last_check = None, None, 0, 0.0, 0.0
        self.descriptors = []  # the app's run and its open files, at each check
        self.checked_files, self.damaged, self.lossy, self.failed_files = {}, set(), set(), []

    # The app.

    def start_app(self, cameras):
        self.starts += 1
        stderr = open(self.logs / f"app{self.starts}.log", "wb")
        settings = {"MediaStorageFolderToken": str(self.folder), "sRecordingMaxLengthMinKey": RECORDING_MINUTES,
                    "sRecordingKey": True}  # a wall that was recording when the app ended records again
        self.app = App([each.record for each in cameras], side=3, settings=settings, profile=self.profile, stderr=stderr,
                       pauses=True)
        self.profile = self.app.profile

    def kill_app(self):
        self.app.process.kill()
        self.app.process.wait()

    def quit_app(self):
        """Asks the app to end, as the desktop does, and waits for its recordings to be finished."""
        self.app.process.send_signal(signal.SIGTERM)
        try:
            self.app.process.wait(120)
        except subprocess.TimeoutExpired:
            self.fail("the app did not end within 120 s of SIGTERM")
            self.kill_app()

    # Checks.

    def fail(self, what):
        print(f"FAILED {what}", flush=True)
        self.failures.append(what)

    def check(self, after, cameras, within=90):
        """After a fault has ended: alive, not stalled, every cell playing and every recording cell recording."""
        self.checks += 1
        before = len(self.failures)
        if self.app.process.poll() is not None:
            self.fail(f"after {after}: the app ended with {self.app.process.returncode}")
            self.note("a restart of the app, which had ended")
            self.start_app(cameras)
        else:
            self.check_playing(after, cameras, within)
        self.check_sanitizers(after)
        self.check_recordings(after, finished_only=True)
        self.failed_checks += len(self.failures) > before
        with contextlib.suppress(OSError):
            self.descriptors.append((self.starts, len(os.listdir(f"/proc/{self.app.process.pid}/fd"))))
        print(f"checked after {after}: {'ok' if len(self.failures) == before else 'FAILED'}"
              f" ({self.descriptors[-1][1] if self.descriptors else '?'} open files)", flush=True)

    def check_playing(self, after, cameras, within):
        end = time.monotonic() + within
        while True:
            seconds = self.app.events("second", time.monotonic() - 4)
            if not seconds and time.monotonic() - self.app.started > 120:
                last = self.app.events("second")
                return self.fail(f"after {after}: the UI thread told nothing for "
                                 f"{time.monotonic() - last[-1]['time'] if last else time.monotonic() - self.app.started:.0f} s")
            if len(seconds) >= 3 and len(seconds[-1]["shown"]) == len(cameras) == len(seconds[0]["shown"]):
                first, last = seconds[0], seconds[-1]
                stopped = [cameras[i].link.name for i, (a, b) in enumerate(zip(first["shown"], last["shown"])) if b <= a]
                if not stopped:
                    break
            else:
                stopped = ["(no wall yet)"]
            if time.monotonic() > end:
                return self.fail(f"after {after}: no pictures within {within} s from {', '.join(stopped)}")
            time.sleep(1)
        stall = max(second["stall"] for second in self.app.events("second", self.last_check))
        self.stall, self.last_check = max(self.stall, stall), time.monotonic()
        if stall > 2:
            self.fail(f"after {after}: the UI thread stalled for {stall * 1000:.0f} ms")
        # The wall goes on recording: every recording cell's newest file grows.
        sizes = self.newest_sizes(cameras)
        end = time.monotonic() + within
        while time.monotonic() < end:
            time.sleep(3)
            now = self.newest_sizes(cameras)
            idle = [each.link.name for each in cameras if each.records() and now.get(each.link.name, ()) <= sizes.get(each.link.name, ())]
            if not idle:
                return
        self.fail(f"after {after}: not recording within {within} s: {', '.join(idle)}")

    def newest_sizes(self, cameras):
        sizes = {}
        for each in cameras:
            files = [file for file in self.folder.rglob(f"{each.link.name} *_backup*.mp4")]
            with contextlib.suppress(OSError):
                newest = max(files, key=lambda file: file.stat().st_mtime, default=None)
                if newest:
                    sizes[each.link.name] = (newest.stat().st_mtime, newest.stat().st_size, str(newest))
        return sizes

    def check_sanitizers(self, after):
        for log in sorted(self.logs.glob("app*.log")):
            text = log.read_text(errors="replace")
            if match := SANITIZERS.search(text):
                self.fail(f"after {after}: {log.name} has a sanitizer report: "
                          f"{text[max(0, match.start() - 200):match.start() + 1500]}")
                log.rename(log.with_suffix(".reported"))

    def check_recordings(self, after, finished_only):
        """ffprobe reads every picture of every file without an error. While recording, only files left alone.

        Datagrams that were lost leave pictures without some of their slices, and those are recorded as they came. So
        the files of cameras on UDP need only be read without an error, and most of their pictures decode.
        """
        for file in sorted(self.folder.rglob("*.mp4")):
            try:
                stat = file.stat()
            except FileNotFoundError:
                continue
            if finished_only and time.time() - stat.st_mtime < 15:
                continue
            if self.checked_files.get(file) == (stat.st_mtime, stat.st_size):
                continue
            lossy = file.name.split(" ")[0] in self.lossy
            errors, frames = self.probe(file, "frames")
            if lossy and errors:
                self.damaged.add(file.name)
                errors, packets = self.probe(file, "packets")
                if not errors and frames < packets // 2:
                    errors = f"only {frames} of {packets} pictures decode"
            if not file.exists():
                continue  # made room for others meanwhile
            if errors or not frames:
                self.failed_files.append(file)
                self.fail(f"after {after}: {file.name} ({stat.st_size} bytes) does not play: {(errors or 'no picture')[:400]}")
            self.checked_files[file] = (stat.st_mtime, stat.st_size)

    @staticmethod
    def probe(file, what):
        """What ffprobe complained of, and how many video packets or decoded pictures it counted."""
        command = ["ffprobe", "-v", "error", f"-count_{what}", "-select_streams", "v:0", "-show_entries",
                   f"stream=nb_read_{what}", "-of", "csv=p=0", str(file)]
        probe = subprocess.run(command, capture_output=True, text=True)
        count = probe.stdout.strip()
        errors = probe.stderr.strip() or ("" if probe.returncode == 0 else f"ffprobe ended with {probe.returncode}")
        return errors, int(count) if count.isdigit() else 0

    # Faults.

    def note(self, what):
        print(f"{time.strftime('%H:%M:%S')} {what}", flush=True)
        self.injected.append(what)

    def loss(self, cameras, percent, seconds):
        self.note(f"{percent}% packet loss on every link for {seconds} s")
        for each in cameras:
            each.link.drop(percent)
        time.sleep(seconds)
        for each in cameras:
            each.link.drop(0)

    def partition(self, cameras, seconds):
        cut = self.random.sample(cameras, 4)
        self.note(f"partition of {', '.join(each.link.name for each in cut)} for {seconds} s")
        for each in cut:
            each.link.drop(100)
        time.sleep(seconds)
        for each in cut:
            each.link.drop(0)

    def restart_cameras(self, cameras):
        chosen = self.random.sample(cameras, 4)
        down = self.random.randint(2, 15)
        self.note(f"restart of {', '.join(each.link.name for each in chosen)}, down for {down} s")
        for each in chosen:
            each.stop()
        time.sleep(down)
        for each in chosen:
            each.start()

    def fill_disk(self, seconds):
        filler = self.folder / "filler"
        free = os.statvfs(self.folder)
        room = free.f_bavail * free.f_frsize
        self.note(f"disk filled ({room >> 20} MB free, {DISK_MB} MB in all) for {seconds} s")
        with open(filler, "wb") as file:
            with contextlib.suppress(OSError):
                os.posix_fallocate(file.fileno(), 0, max(0, room - (4 << 20)))
        time.sleep(seconds)
        filler.unlink()

    def kill(self, cameras):
        self.note("kill -9 of the app, and a restart on its profile")
        self.kill_app()
        time.sleep(2)
        self.start_app(cameras)

    def kill_while_finishing(self, cameras, pattern):
        """Kills the app as soon as a file of that pattern is begun from a recording that has ended."""
        known = {file.name for file in self.folder.rglob("*")}
        end = time.monotonic() + 60 * RECORDING_MINUTES + 60
        while time.monotonic() < end:
            begun = [file.name for file in self.folder.rglob(pattern) if file.name not in known
                     and "_backup" not in file.name]
            if begun:
                self.note(f"kill -9 of the app as it began {begun[0]!r}, and a restart on its profile")
                self.kill_app()
                time.sleep(2)
                return self.start_app(cameras)
            time.sleep(0.02)
        self.note(f"no file like {pattern} was begun for a kill -9")

    def remaining(self):
        return self.deadline - time.monotonic()


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--minutes", type=float, default=20)
    options.add_argument("--seed", type=int, default=int(time.time()))
    options.add_argument("--faults", help="the names of the faults to inject, in turn, split by commas; all by default")
    options.add_argument("--keep", type=Path, help="a folder that receives the app's logs and the files that failed")
    arguments = options.parse_args()
    run = Run(arguments.minutes, arguments.seed)
    print(f"seed {arguments.seed}, {arguments.minutes:g} minutes, logs in {run.logs}", flush=True)

    sh("mount", "-t", "tmpfs", "abuse", "/run")  # the namespaces' names, in this mount namespace alone
    links = [Link(number) for number in range(1, len(CAMERAS) + 1)]
    make_firewall(links)
    cameras = [Camera(link, kind, protocol, stream) for link, (kind, protocol, stream) in zip(links, CAMERAS)]
    run.lossy = {each.link.name for each in cameras if each.kind == "rtsp" and each.record["transportProtocol"] == UDP}
    scale = min(1, arguments.minutes / 20)
    faults = [
        ("packet loss", lambda: run.loss(cameras, 5, round(60 * scale))),
        ("kill -9 while finishing", lambda: run.kill_while_finishing(cameras, "*.mp4")),
        ("partition", lambda: run.partition(cameras, run.random.randint(20, 60) if scale == 1 else 20)),
        ("camera restarts", lambda: run.restart_cameras(cameras)),
        ("filling disk", lambda: run.fill_disk(round(45 * scale))),
        ("kill -9", lambda: run.kill(cameras)),
        ("heavy packet loss", lambda: run.loss(cameras, 25, round(40 * scale))),
        ("kill -9 while merging", lambda: run.kill_while_finishing(cameras, "*.wav")),  # its sound, before the merge
    ]
    if arguments.faults:
        chosen = arguments.faults.split(",")
        faults = [fault for fault in faults if fault[0] in chosen]
        if len(faults) != len(chosen):
            sys.exit(f"--faults takes these names: {', '.join(name for name, _ in faults)}")
    with Process("Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten unix -listen local", stdout=subprocess.PIPE) as screen:
        os.environ |= {"DISPLAY": f":{int(screen.process.stdout.readline())}", "QT_QPA_PLATFORM": "xcb"}
        run.start_app(cameras)
        try:
            run.check("the start", cameras, within=120)
            turn = 0
            while run.remaining() > 150 * scale + 30:
                name, fault = faults[turn % len(faults)]
                fault()
                run.check(name, cameras)
                turn += 1
            while run.remaining() > 0:
                time.sleep(1)
            run.check("the whole run", cameras)
            run.quit_app()
            if run.app.process.returncode not in (0, None, -signal.SIGKILL):
                run.fail(f"the app ended with {run.app.process.returncode}")
            run.check_sanitizers("the end")
            run.check_recordings("the end", finished_only=False)
        finally:
            with contextlib.suppress(Exception):
                run.kill_app()
            for each in cameras:
                with contextlib.suppress(Exception):
                    each.stop()

    files = sorted(run.folder.rglob("*"))
    kinds = {}
    for file in files:
        if file.is_file():
            kind = "_backup" if "_backup" in file.name else file.suffix
            kinds[kind] = kinds.get(kind, 0) + 1
    print("\nInjected:", flush=True)
    for what in run.injected:
        print(f"  {what}")
    print(f"Checked: {run.checks} times that the app lived, its {len(cameras)} cells played and its "
          f"{sum(each.records() for each in cameras)} recording cells recorded; the sanitizers' reports of "
          f"{run.starts} runs of the app; {len(run.checked_files)} recording files with ffprobe "
          f"({', '.join(f'{count} {kind}' for kind, count in sorted(kinds.items()))} left in the folder)")
    if run.damaged:
        print(f"Files of UDP cameras with pictures that lost slices on the way: {len(run.damaged)}")
    print("The app's open files at each check:", " ".join(f"{count}" if i == 0 or run.descriptors[i - 1][0] == start
                                                       else f"| {count}" for i, (start, count) in enumerate(run.descriptors)))
    print(f"The UI thread's longest pause: {run.stall * 1000:.0f} ms")
    print(f"Checks: {run.checks - run.failed_checks} passed, {run.failed_checks} failed")
    for failure in run.failures:
        print(f"  {failure[:600]}")
    if arguments.keep:
        arguments.keep.mkdir(parents=True, exist_ok=True)
        for file in [*run.logs.iterdir(), *run.failed_files]:
            with contextlib.suppress(OSError):
                shutil.copy(file, arguments.keep)
    sh("umount", "-l", str(run.folder))
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
