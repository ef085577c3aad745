"""Kestrove's figures, each beside its peer in the same run. scripts/bench builds what this needs and runs it."""

import contextlib
import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from harness import LOOP, NUMBERED, PROGRAMS, ROOT, App, Peer, Process, Relay, camera, cores_used, report

FULL_HD = {"width": 1920, "height": 1080, "kbits": 4000, "gop": LOOP, "filters": NUMBERED}
SMALL = {"width": 640, "height": 360, "kbits": 600, "gop": LOOP, "filters": NUMBERED}
FFMPEG = "ffmpeg -nostdin -v error -rtsp_transport tcp"
WARM_UP = 12


def address(server):
    return f"rtsp://127.0.0.1:{server.port}/stream"


def run(command):
    """The output of a program, and the CPU seconds that it took."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    output = subprocess.run(command, shell=True, check=True, stdout=subprocess.PIPE, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return output, after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def receive():
    with Peer("rtsp_server", streams=[{"width": 1920, "height": 1080, "kbits": 50000}]) as server:
        output, ours = run(f"{PROGRAMS}/bench_receive {address(server)} 20")
        _, theirs = run(f"{FFMPEG} -i {address(server)} -t 20 -c copy -f null -")
    got = json.loads(output)
    report(f"Receiving {got['mbits']:.0f} Mbit/s for 20 s", f"{got['pictures']} pictures, {got['lost']} packets lost",
           "none lost", got["lost"] == 0 and got["pictures"] > 450)
    report("Its CPU over ffmpeg -c copy", f"{ours / theirs:.2f} ({ours:.2f} s, {theirs:.2f} s)", "1 or less", ours <= theirs)


def first_picture():
    def app(server):
        with App([camera(address(server))], watch=True) as running:
            return running.seconds_until("picture")

    def ffplay(server):
        command = f"ffplay -fflags nobuffer -rtsp_transport tcp -vf showinfo {address(server)}"
        with Process(command, stderr=subprocess.PIPE) as running:
            next(line for line in running.process.stderr if b" pts_time:" in line)
            return time.monotonic() - running.started

    with Peer("rtsp_server", streams=[FULL_HD | {"gop": 25}]) as server:
        ours, theirs = (statistics.median(player(server) for _ in range(3)) for player in (app, ffplay))
    report("Launch to first picture", f"{ours:.2f} s; ffplay {theirs:.2f} s", "sooner than ffplay", ours < theirs)


def report_lag(relay, app, start, end):
    """Compares the minute after `start` with that before `end`."""
    pictures = app.events("picture", start)
    early = relay.lag([picture for picture in pictures if picture["time"] < start + 60])
    late = relay.lag([picture for picture in pictures if picture["time"] > end - 60])
    report(f"Last packet to display, first and last of {(end - start) / 60:.0f} minutes", f"{early:.0f} ms, {late:.0f} ms",
           "100 ms or less, not growing", max(early, late) <= 100 and late <= early + 10)


def lag(minutes=10):
    with Peer("rtsp_server", streams=[FULL_HD]) as server:
        relay = Relay(server.port)
        with App([camera(address(relay))], watch=True) as app:
            start = app.started + app.seconds_until("picture")
            time.sleep(60 * minutes)
            report_lag(relay, app, start, time.monotonic())


def rebuild():
    output, _ = run(f"{PROGRAMS}/bench_rebuild 1024 {ROOT}/build")
    ours, memory, theirs, _, on_disk, _ = map(float, re.findall(r"\d+\.\d+", output))
    report("Rebuilding 1 GB, until it is on the disk", f"{ours:.2f} s; ffmpeg {on_disk:.2f} s ({theirs:.2f} s to the page cache)",
           "no slower", ours <= on_disk)
    report("Its extra memory", f"{memory:.0f} MB", "under 64 MB", memory < 64)


def main_page():
    with Peer("mjpeg_server") as server:
        with App([camera(f"http://127.0.0.1:{server.port}/snapshot.jpg", kind=2) for _ in range(50)]) as app:
            drawn = app.seconds_until("tiles")
            time.sleep(WARM_UP)
            idle = cores_used([app], 30)
    report("Main page with 50 cameras drawn after", f"{drawn:.2f} s", "1 s", drawn <= 1)
    report("Its CPU when idle", f"{idle:.2%} of a core", "under 1%", idle < 0.01)


def watch_wall(server, side, pauses=False):
    """Cores, megabytes, the slowest cell's pictures a second, the longest stall in milliseconds (with `pauses`, else
    None), and the pictures a second of all cells together. With no side, the full-screen view of one camera."""
    cameras = [camera(address(server)) for _ in range(max(1, side * side))]
    with App(cameras, side=side, watch=not side, pauses=pauses) as app:
        app.seconds_until("picture")
        time.sleep(WARM_UP)
        start = time.monotonic()
        cores = cores_used([app], 30)
        first, *_, last = seconds = app.events("second", start)
        assert len(last["shown"]) == len(cameras)
        seconds_between = last["time"] - first["time"]
        shown = [b - a for a, b in zip(first["shown"], last["shown"])]
        rate = min(shown) / seconds_between
        stall = 1000 * max(second["stall"] for second in seconds) if pauses else None
        return cores, app.memory(), rate, stall, sum(shown) / seconds_between


def watch_peers(commands):
    """Cores and megabytes of all together."""
    with contextlib.ExitStack() as stack:
        peers = [stack.enter_context(Process(command)) for command in commands]
        time.sleep(WARM_UP)
        return cores_used(peers, 20), sum(peer.memory() for peer in peers)


def decoded(progress):
    """Pictures that an ffmpeg has written to its progress file so far."""
    counts = re.findall(r"^frame=(\d+)", progress.read_text(), re.M) if progress.exists() else []
    return int(counts[-1]) if counts else 0


def watch_decoding(server, count):
    """Cores of `count` ffmpeg that only receive and decode the stream, and how many pictures a second they decode."""
    with tempfile.TemporaryDirectory() as folder, contextlib.ExitStack() as stack:
        files = [Path(folder) / f"{i}.progress" for i in range(count)]
        command = f"{FFMPEG} -threads 1 -stats_period 0.1 -progress {{}} -i {address(server)} -f null -"
        peers = [stack.enter_context(Process(command.format(each))) for each in files]
        time.sleep(WARM_UP)
        start, before = time.monotonic(), sum(map(decoded, files))
        cores = cores_used(peers, 20)
        return cores, (sum(map(decoded, files)) - before) / (time.monotonic() - start)


def over_decoding(server, side):
    """The app's cores over those of as many ffmpeg that only decode, a picture each. The machine is shared and a
    picture's decoding costs more while it is busy, so the decoders are measured just before and just after the app, and
    the mean of the two is taken. Gives the ratio, a line that says how it came, and what `watch_wall` gives."""
    count = max(1, side * side)
    first = watch_decoding(server, count)
    watched = watch_wall(server, side)
    last = watch_decoding(server, count)
    cores, pictures = watched[0], watched[4]
    ratio = (cores / pictures) / (((first[0] / first[1]) + (last[0] / last[1])) / 2)
    how = (f"{cores:.2f} cores for {pictures:.1f} pictures a second; ffmpeg {first[0]:.2f} and {last[0]:.2f} cores for "
           f"{first[1]:.1f} and {last[1]:.1f}; load {os.getloadavg()[0]:.1f}")
    return ratio, how, watched


def wall():
    with Peer("rtsp_server", streams=[FULL_HD]) as server:
        ratio, how, (cores, memory, rate, *_) = over_decoding(server, 3)
        mpv = "mpv --no-config --vo=x11 --profile=sw-fast --rtsp-transport=tcp"
        mpv_cores, mpv_memory = watch_peers(f"{mpv} --geometry=640x360+{i % 3 * 640}+{i // 3 * 360} {address(server)}" for i in range(9))
    report("3 x 3 wall of 1080p25, slowest cell", f"{rate:.1f} pictures a second", "24", rate >= 24)
    report("Its CPU over nine ffmpeg, a picture each", f"{ratio:.2f} ({how})", "1.4 or less", ratio <= 1.4)
    report("Its CPU beyond decoding", f"{1 - 1 / ratio:.1%} of the wall's", "13% or less", ratio <= 1.15)
    report("Its CPU over nine mpv", f"{cores / mpv_cores:.2f} (mpv: {mpv_cores:.2f} cores)", "under 1", cores < mpv_cores)
    report("Its memory over nine mpv", f"{memory / mpv_memory:.2f} ({memory:.0f} and {mpv_memory:.0f} MB)", "under 1", memory < mpv_memory)


def single_view():
    with Peer("rtsp_server", streams=[FULL_HD]) as server:
        ratio, how, (_, memory, rate, *_) = over_decoding(server, 0)
    report("Full-screen view of 1080p25", f"{rate:.1f} pictures a second", "24", rate >= 24)
    report("Its CPU over ffmpeg, a picture each", f"{ratio:.2f} ({how}; {memory:.0f} MB)", "1.45 or less", ratio <= 1.45)


def scaler():
    """One picture made into a cell's BGRA on one thread, each way, and how near its brightness comes to the area's average."""
    lines = [json.loads(line) for line in run(f"{PROGRAMS}/bench_scale 60")[0].splitlines()]
    for line in lines:
        psnr = f", {line['psnr']:.1f} dB" if "psnr" in line else ""
        print(f"       {line['way']:>22} {line['format']:>9} {line['from']:>9} to {line['to']:<9} {line['ms']:5.2f} ms{psnr}")
    ways = {(line["way"], line["format"], line["to"]): line for line in lines}
    for (way, form, to), ours in ways.items():
        # NV12 keeps swscale when its size changes.
        if way != "renderer" or "psnr" not in ours or form == "nv12":
            continue
        theirs = ways[("swscale fast bilinear", form, to)]
        report(f"Scaling {form} into {to}, the renderer over swscale's fast bilinear", f"{ours['ms'] / theirs['ms']:.2f} of the time, "
               f"{ours['psnr'] - theirs['psnr']:+.1f} dB", "less time, nearer", ours["ms"] < theirs["ms"] and ours["psnr"] > theirs["psnr"])


def large_wall():
    with Peer("rtsp_server", streams=[SMALL]) as server:
        cores, memory, rate, stall, _ = watch_wall(server, 6, pauses=True)
    report("6 x 6 wall of 360p25, slowest cell", f"{rate:.1f} pictures a second", "its full rate", rate >= 24.5)
    report("Its UI thread's longest pause", f"{stall:.0f} ms ({cores:.2f} cores, {memory:.0f} MB)", "under 50 ms", stall < 50)


def soak(minutes=20):
    """Four of nine cameras lose their power for 15 s of every minute; one of those that keep it asks for a password."""
    guarded_login = {"user": "admin", "password": "s3cret-Pa55"}
    with Peer("rtsp_server", streams=[SMALL]) as steady, Peer("rtsp_server", streams=[SMALL], **guarded_login) as guarded:
        relay, port, samples = Relay(steady.port), 8554, []
        addresses = [address(relay)] + [address(steady), f"rtsp://127.0.0.1:{port}/stream"] * 4
        addresses[1] = address(guarded)
        records = [camera(each) for each in addresses]
        records[1] |= {"sUserName": guarded_login["user"], "sPassword": guarded_login["password"]}
        with App(records, side=3) as app:
            start = app.started + app.seconds_until("picture")
            while time.monotonic() < start + 60 * minutes:
                time.sleep(15)
                with Peer("rtsp_server", streams=[SMALL], port=port):
                    time.sleep(45)
                    before, now = app.events("second")[-2:]
                    samples.append((app.own_memory(), all(b > a for a, b in zip(before["shown"], now["shown"]))))
            report_lag(relay, app, start, time.monotonic())
        sessions = guarded.call("count", method="PLAY")
    memory, returned = zip(*samples)
    warm, last = memory[len(memory) // 4], memory[-1]
    report("Outages after which every cell played", f"{sum(returned)} of {len(returned)}", "all", all(returned))
    report("Sessions of the camera with a password", f"{sessions}", "1", sessions == 1)
    report("Memory growth after the first quarter", f"{last / warm - 1:.1%} ({warm:.0f} to {last:.0f} MB)", "under 2%", last < 1.02 * warm)


def onvif_answers():
    """A device answers with each body of tests/rig/onvif_device/hostile.py in turn."""
    with Peer("onvif_device") as device:
        address = f"http://127.0.0.1:{device.port}/onvif/device_service"
        for kind in ("prefixes", "namespaces", "text", "nesting"):
            device.call("add_rule", operation="GetDeviceInformation", action="hostile", body=kind, times=1)
            got = json.loads(run(f"{PROGRAMS}/bench_onvif_answer {address} admin s3cret-Pa55")[0])
            report(f"ONVIF answer of {kind}: the UI thread's longest pause", f"{1000 * got['pause']:.0f} ms "
                   f"(the call took {got['seconds']:.2f} s: {got['error'] or 'read'})", "under 100 ms", got["pause"] < 0.1)
            report("Its memory above normal", f"{got['memory']:.0f} MB", "under 64 MB", got["memory"] < 64)


def fast_mjpeg():
    """A camera that sends MJPEG as fast as the connection takes it, in small chunks or in parts of 30 MiB."""
    senders = {"in chunks of 4 KiB": {"chunked": 4096, "width": 640, "height": 480}, "in parts of 30 MiB": {"padding": 30 << 20}}
    for name, options in senders.items():
        with Peer("mjpeg_server", fps=0, **options) as server:
            got = json.loads(run(f"{PROGRAMS}/bench_mjpeg http://127.0.0.1:{server.port}/video 20")[0])
        report(f"MJPEG as fast as it comes, {name}: the UI thread's share of a core",
               f"{got['ui']:.1%} (the process {got['process']:.0%}; {got['mbits']:.0f} Mbit/s, {got['pictures']} pictures)",
               "under 10%", got["ui"] < 0.1)


BENCHMARKS = {each.__name__: each for each in (receive, first_picture, rebuild, main_page, wall, single_view, large_wall, lag, soak,
                                               onvif_answers, fast_mjpeg, scaler)}
WITHOUT_SCREEN = {"onvif_answers", "fast_mjpeg", "scaler"}
XVFB = "Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten unix -listen local"

if __name__ == "__main__":
    unknown = [each for each in sys.argv[1:] if each.split("=")[0] not in BENCHMARKS]
    if unknown:
        sys.exit(f"No benchmark called {', '.join(unknown)}. Choose among: {' '.join(BENCHMARKS)}")
    chosen = sys.argv[1:] or list(BENCHMARKS)
    with contextlib.ExitStack() as stack:
        if any(argument.split("=")[0] not in WITHOUT_SCREEN for argument in chosen):
            screen = stack.enter_context(Process(XVFB, stdout=subprocess.PIPE))
            os.environ |= {"DISPLAY": f":{int(screen.process.stdout.readline())}", "QT_QPA_PLATFORM": "xcb"}
        for argument in chosen:
            name, *minutes = argument.split("=")
            BENCHMARKS[name](*map(float, minutes))
