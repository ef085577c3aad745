"""The app tried as a user would, among cameras of tests/rig, each trial counted on the cameras' own logs. scripts/trials
runs this inside its own network, on an X server of its own.

    python3 trials.py NAME [--runs N] [--keep FOLDER] [ARGUMENT...]

Each run starts the release build's kestrove on a profile of its own and clicks through X's test extension where the
window, 1200 x 760 on a 1280 x 800 screen, shows its controls (`AT`); `calibrate` takes the screenshots that they were
found on. A run prints one JSON line of what it counted, and keeps its screenshots, the app's log and the cameras' logs
of requests in FOLDER/NAME-RUN, to be looked at.
"""

import argparse
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

from harness import PROGRAMS, ROOT, Peer
from screen import Screen

WIDTH, HEIGHT = 1280, 800
# The camera list's kinds and transports.
ONVIF, MJPEG, RTSP = 1, 2, 3
UDP, TCP, HTTP = 0, 2, 3
# Where the controls are.
AT = {
    "next_camera": (901, 34),  # the single view's Next Camera
    "back": (34, 34),  # a wall's way back
    "first_tile": (369, 160),  # the main page's first camera
    "first_tile_menu": (495, 276),  # its menu
    "tile_frame": (369, 100),  # the top of its picture
    "menu_edit": (530, 448),  # Edit in that menu
    "test": (1043, 730),  # Test on the page that edits a camera
}
NO_ANSWER = ("gave no answer", "has not answered")
REFUSED = "The camera refused the user name or password"

OK = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n"
PICTURE = ("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Camera\r\nt=0 0\r\n"
           "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=1\r\n")
SOUND = "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n"


def strict(sound=False, timeout=60, **options):
    """A camera that checks the Digest answer of every request for admin and "secret", and plays JPEG on any path; with
    `sound`, also PCMU as a second track. Its sessions time out after `timeout` seconds."""
    session = f"Session: 4711;timeout={timeout}\r\n"
    replies = {
        "GET": "HTTP/1.0 200 OK\r\n\r\n",
        "DESCRIBE": OK + "Content-Type: application/sdp\r\nContent-Length: {length}\r\n\r\n" + PICTURE
        + (SOUND if sound else ""),
        "SETUP": OK + session + "Transport: {transport}\r\n\r\n",
        "PLAY": OK + session + "\r\n",
        "OPTIONS": OK + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n",
        "GET_PARAMETER": OK + "\r\n",
        "TEARDOWN": OK + "\r\n",
    }
    script = {method: [[reply]] for method, reply in replies.items()}
    media = {"video": "jpeg"} | ({"audio": "pcmu"} if sound else {})
    return {"script": script, "digest": {"user": "admin", "password": "secret"}, "media": media} | options


def record(name, address, kind=RTSP, transport=TCP, password="secret"):
    return {"gID": str(uuid.uuid4()), "sName": name, "mvtTye": kind, "sAddress": address, "transportProtocol": transport,
            "sUserName": "admin", "sPassword": password}


def wait_until(condition, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if value := condition():
            return value
        time.sleep(0.05)
    return None


class Requests:
    """What an RTSP camera of tests/rig/scripted_rtsp.py wrote of each request: its line, whether it carried
    credentials, when it came and, once answered, when and whether the camera took it (wall-clock times)."""

    def __init__(self, path):
        self.path = path

    def all(self):
        requests = {}
        for line in self.path.read_text().splitlines() if self.path.exists() else ():
            entry = json.loads(line)
            requests.setdefault(entry["number"], {}).update(entry)
        return sorted(requests.values(), key=lambda entry: entry["time"])

    def of(self, start="", part=""):
        return [each for each in self.all() if each["request"].startswith(start) and part in each["request"]]

    def logins(self, part=""):
        """Requests with credentials; the tunnel's POST leg carries the requests that follow its GET leg's log-in."""
        return [each for each in self.of("", part) if each["credentials"] and not each["request"].startswith("POST ")]

    def on_the_wire(self, part=""):
        return [each for each in self.logins(part) if not each.get("answered")]

    def taken(self, start, part="", after=0):
        return [each for each in self.of(start, part) if each.get("taken") and each["time"] > after]

    def refused(self):
        """Log-ins that the camera refused; a 401 that only renews its nonce is none."""
        return [each for each in self.logins() if each.get("answered") and not each["taken"] and not each["renewal"]]


class App:
    """The program, with the wall-clock time at which each line of its log came."""

    def __init__(self, environment, arguments):
        self.process = subprocess.Popen([str(PROGRAMS / "kestrove"), *arguments], env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, errors="replace")
        self.lines = []
        self.started = time.time()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append((time.time(), line.rstrip("\n")))

    def said(self, part, since=0):
        return [(when, line) for when, line in list(self.lines) if part in line and when >= since]

    def said_no_answer(self):
        return [line for part in NO_ANSWER for _, line in self.said(part)]

    def quit(self):
        """SIGTERM, as a log-out sends it: the exit status and the seconds that quitting took."""
        start = time.time()
        self.process.terminate()
        try:
            return self.process.wait(30), round(time.time() - start, 2)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None, round(time.time() - start, 2)


class Trial:
    """A screen, a profile and the cameras of one run."""

    def __init__(self, folder):
        self._home = tempfile.TemporaryDirectory(prefix="kestrove-trial-", ignore_cleanup_errors=True)
        self.home = Path(self._home.name)
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        command = ["Xvfb", "-displayfd", "1", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "unix", "-listen",
                   "local"]
        self._xvfb = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = f":{int(self._xvfb.stdout.readline())}"
        self.screen = Screen(display, WIDTH, HEIGHT)
        homes = {f"XDG_{kind.upper()}_HOME": str(self.home / kind) for kind in ("config", "data", "cache")}
        self._environment = os.environ | homes | {"DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
                                                  "QT_LOGGING_RULES": "kestrove.log.debug=true"}
        self._peers, self._apps = [], []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for log in self.home.glob("requests-*.jsonl"):
            (self.folder / log.name).write_bytes(log.read_bytes())
        for i, app in enumerate(self._apps):
            if app.process.poll() is None:
                app.process.kill()
            (self.folder / f"app-{i}.log").write_text("\n".join(f"{when:.3f} {line}" for when, line in app.lines))
        for peer in self._peers:
            peer.process.kill()
        self._xvfb.kill()
        self._home.cleanup()

    def rtsp_camera(self, **options):
        """A camera of tests/rig/scripted_rtsp.py and its log of requests."""
        log = self.home / f"requests-{len(self._peers)}.jsonl"
        self._peers.append(Peer("scripted_rtsp", request_log=str(log), **options))
        return f"rtsp://127.0.0.1:{self._peers[-1].port}", Requests(log)

    def last_peer(self):
        """The camera last added, to be told what changes on it."""
        return self._peers[-1]

    def onvif_device(self, **options):
        self._peers.append(Peer("onvif_device", **options))
        return self._peers[-1]

    def http_camera(self, **options):
        self._peers.append(Peer("mjpeg_server", **options))
        return self._peers[-1]

    def profile(self, cameras, wall=None):
        """The camera list and settings; with `wall` (rows, columns), a wall of the cameras that opens at the start."""
        settings = {"WiFiTileUpdateInterval": 0, "MediaStorageFolderToken": str(self.home / "media")}
        files = {"data/kestrove/DictDevice.data": {camera["gID"]: camera for camera in cameras}}
        if wall:
            rows, columns = wall
            layout = str(uuid.uuid4())
            cells = {f"{i // columns},{i % columns}": {"ni": camera} for i, camera in enumerate(cameras)}
            files[f"data/kestrove/multi_view/{layout}"] = {"guid": layout, "iRowCount": rows, "iColumnCount": columns,
                                                         "dictStreamInfo": cells}
            settings |= {"bStartWithMultiView": True, "LastMultiViewConfiguration": layout}
        files["config/kestrove/settings.json"] = settings
        (self.home / "media").mkdir(exist_ok=True)
        for name, content in files.items():
            (self.home / name).parent.mkdir(parents=True, exist_ok=True)
            (self.home / name).write_text(json.dumps(content))

    def app(self, *arguments):
        self._apps.append(App(self._environment, arguments))
        return self._apps[-1]

    def shot(self, name):
        path = self.folder / f"{name}.png"
        self.screen.screenshot(str(path))
        return str(path)

    def shots_after(self, start, marks):
        shots = {}
        for mark in marks:
            time.sleep(max(0.0, start + mark - time.time()))
            shots[mark] = self.shot(f"after-{mark}s")
        return shots

    def click(self, control):
        self.screen.click(*AT[control])


def calibrate(trial):
    """Screenshots of the pages whose controls the trials click, with the pointer over each page."""
    address, _ = trial.rtsp_camera(**strict())
    cameras = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 10)]
    for page, arguments, wall in (("wall", (), (3, 3)), ("view", (f"GID={cameras[0]['gID']}",), None),
                                  ("main", (), None)):
        trial.profile(cameras, wall)
        app = trial.app(*arguments)
        time.sleep(6)
        trial.screen.point(WIDTH // 2, HEIGHT // 2)
        time.sleep(0.5)
        trial.shot(page)
        if page == "main":
            trial.click("first_tile_menu")
            time.sleep(1)
            trial.shot("menu")
            trial.click("menu_edit")
            time.sleep(2)
            trial.shot("edit")
        app.quit()
    return {}


def paging(trial):
    """Six channels of a recorder that takes 2.5 s over each answer, paged through with Next Camera, each as soon as
    its log-in is on its way: the last plays, and nothing says that the camera gave no answer."""
    address, requests = trial.rtsp_camera(**strict(answer_delay=2.5))
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 7)]
    trial.profile(channels)
    app = trial.app(f"GID={channels[0]['gID']}")
    left = []
    for i in range(1, 6):
        left.append(bool(wait_until(lambda: requests.on_the_wire(f"/channel{i}"), 10)))
        trial.click("next_camera")
    last = time.time()
    played = wait_until(lambda: requests.taken("PLAY", "/channel6"), 45)
    shots = trial.shots_after(last, (5, 20, 40))
    return {
        "left with its log-in on the wire": left,
        "the last channel's PLAY taken after (s)": round(played[0]["answered"] - last, 1) if played else None,
        "log-ins of the channels left that the camera took": [
            len([each for each in requests.logins(f"/channel{i}") if each.get("taken")]) for i in range(1, 6)],
        "SETUPs of the channels left": len(requests.of("SETUP")) - len(requests.of("SETUP", "/channel6")),
        "refused": len(requests.refused()),
        "no answer said": app.said_no_answer(),
        "quit": app.quit(),
        "shots": shots,
    }


def slow_mjpeg(trial, count, wall=None):
    """A profile of `count` cameras of one MJPEG camera that takes 2.5 s over each answer to credentials; the camera,
    the cameras, and what gives the requests that came with credentials."""
    camera = trial.http_camera(authentication="digest", slow_answers={"/video.mjpg": 2.5})
    cameras = [record(f"Camera {i}", f"http://127.0.0.1:{camera.port}/video.mjpg", MJPEG) for i in range(1, count + 1)]
    trial.profile(cameras, wall)
    return camera, cameras, lambda: [each for each in camera.call("requests") if each["authorization"]]


def mjpeg_paging(trial):
    """Six cameras of one MJPEG camera that takes 2.5 s over each answer to credentials, paged through in the same way."""
    camera, cameras, signed = slow_mjpeg(trial, 6)
    app = trial.app(f"GID={cameras[0]['gID']}")
    left = []
    for i in range(1, 6):
        sent = wait_until(lambda: len(signed()) >= i and signed(), 15)
        left.append(bool(sent) and time.monotonic() - sent[-1]["time"] < 2.5)
        trial.click("next_camera")
    shots = trial.shots_after(time.time(), (5, 20, 40))
    return {"left while its credentials were on the wire": left, "requests with credentials": len(signed()),
            "refused": camera.call("refusals"), "streams open": camera.call("open_streams"),
            "no answer said": app.said_no_answer(), "quit": app.quit(), "shots": shots}


def wall(trial):
    """A 3 x 3 wall of that recorder, left while several of its log-ins are on their way; then the view of a channel
    plays, and nothing says that the camera gave no answer."""
    address, requests = trial.rtsp_camera(**strict(answer_delay=2.5))
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 10)]
    trial.profile(channels, (3, 3))
    app = trial.app()
    # After the first acceptance the others go together.
    on_the_wire = wait_until(lambda: len(requests.on_the_wire()) >= 3 and requests.on_the_wire(), 15)
    trial.shot("during-the-log-ins")
    trial.click("back")
    time.sleep(1.5)
    trial.click("first_tile")
    opened = time.time()
    played = wait_until(lambda: requests.taken("PLAY", "/channel1", opened), 45)
    shots = trial.shots_after(opened, (5, 20, 40))
    numbers = {each["number"] for each in on_the_wire or []}
    return {
        "log-ins on the wire as the wall was left": len(numbers),
        "of them taken by the camera": len([each for each in requests.all() if each["number"] in numbers
                                            and each.get("taken")]),
        "the view's PLAY taken after (s)": round(played[0]["answered"] - opened, 1) if played else None,
        "refused": len(requests.refused()),
        "no answer said": app.said_no_answer(),
        "quit": app.quit(),
        "shots": shots,
    }


def wall_quit(trial):
    """The same wall, quit while several of its log-ins are on their way; then the next start's view of a channel."""
    address, requests = trial.rtsp_camera(**strict(answer_delay=2.5))
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 10)]
    trial.profile(channels, (3, 3))
    app = trial.app()
    on_the_wire = wait_until(lambda: len(requests.on_the_wire()) >= 3 and requests.on_the_wire(), 15)
    quit = app.quit()
    time.sleep(3)
    view = trial.app(f"GID={channels[0]['gID']}")
    opened = time.time()
    played = wait_until(lambda: requests.taken("PLAY", "/channel1", opened), 45)
    shots = trial.shots_after(opened, (5, 20, 40))
    return {
        "log-ins on the wire at the quit": len(on_the_wire or []),
        "quit": quit,
        "the next start's PLAY taken after (s)": round(played[0]["answered"] - opened, 1) if played else None,
        "refused": len(requests.refused()),
        "no answer said at the next start": view.said_no_answer(),
        "its quit": view.quit(),
        "shots": shots,
    }


def mjpeg_wall_quit(trial):
    """A 3 x 3 wall of the slow MJPEG camera, quit while credentials are on their way; then the next start's view."""
    camera, cameras, signed = slow_mjpeg(trial, 9, (3, 3))
    app = trial.app()
    wait_until(lambda: len(signed()) >= 4 and time.monotonic() - signed()[-1]["time"] < 0.5, 20)
    on_the_wire = len([each for each in signed() if time.monotonic() - each["time"] < 2.5])
    quit = app.quit()
    time.sleep(3)
    view = trial.app(f"GID={cameras[0]['gID']}")
    time.sleep(8)
    shot = trial.shot("next-start")
    # A right answer whose nonce and count came before, from the process that quit, is told that its nonce is stale;
    # the camera counts that among its refusals.
    return {"credentials on the wire at the quit": on_the_wire, "quit": quit,
            "streams open": camera.call("open_streams"), "refused or stale": camera.call("refusals"),
            "no answer said at the next start": view.said_no_answer(), "its quit": view.quit(), "shot": shot}


def wrong_quit(trial, starts=6):
    """A wall of a camera that takes 5 s over a wrong password, quit as it logs in, and started again and again: the
    camera gets four log-ins in all."""
    address, requests = trial.rtsp_camera(**strict(login_delay=5))
    channels = [record(f"Channel {i}", f"{address}/channel{i}", password="wrong") for i in range(1, 10)]
    trial.profile(channels, (3, 3))
    each_start = []
    for _ in range(starts):
        before = len(requests.logins())
        app = trial.app()
        wait_until(lambda: len(requests.logins()) > before, 12)
        time.sleep(0.5)
        quit = app.quit()
        each_start.append({"log-ins": len(requests.logins()) - before, "quit": quit})
        time.sleep(1)
    app = trial.app()
    time.sleep(8)
    said = sorted({line for _, line in app.said("The camera ")})
    return {"starts": each_start, "log-ins in all": len(requests.logins()), "refused": len(requests.refused()),
            "the last start says": said, "quit": app.quit(), "shot": trial.shot("last-start")}


def teardown(trial, quits=6):
    """A camera that renews its nonce as each session ends, quit as it plays: each quit's TEARDOWN reaches it."""
    address, requests = trial.rtsp_camera(**strict(renew_at_teardown=True))
    camera = record("Renewing", f"{address}/live")
    trial.profile([camera])
    each_quit = []
    for i in range(quits):
        app = trial.app(f"GID={camera['gID']}")
        since = time.time()
        played = wait_until(lambda: requests.taken("PLAY", "", since), 30)
        time.sleep(3)
        trial.shot(f"playing-{i}")
        quit = app.quit()
        teardowns = [each for each in requests.of("TEARDOWN") if each["time"] > since]
        each_quit.append({"played": bool(played), "quit": quit,
                          "TEARDOWNs (credentials, taken, a renewal)": [
                              (each["credentials"], each.get("taken"), each.get("renewal")) for each in teardowns]})
    return {"quits": each_quit, "refused": len(requests.refused())}


def edit_and_test(trial):
    """Opens the first camera for editing and presses Test."""
    trial.click("first_tile_menu")
    time.sleep(1)
    trial.click("menu_edit")
    time.sleep(2)
    trial.shot("edit")
    trial.click("test")
    return time.time()


def slow_refusal(trial, delay, transport=TCP):
    """Test of a camera that takes `delay` seconds over each wrong password: it says refused."""
    address, requests = trial.rtsp_camera(**strict(login_delay=delay))
    trial.profile([record("Slow to refuse", f"{address}/live", transport=transport, password="wrong")])
    app = trial.app()
    time.sleep(3)
    pressed = edit_and_test(trial)
    told = wait_until(lambda: app.said(REFUSED, pressed) or [each for part in NO_ANSWER
                                                             for each in app.said(part, pressed)], 120)
    time.sleep(0.5)
    return {"delay": delay, "transport": transport, "told after (s)": round(told[0][0] - pressed, 1) if told else None,
            "told": told[0][1] if told else None, "log-ins": len(requests.logins()),
            "refused": len(requests.refused()), "shot": trial.shot("told"), "quit": app.quit()}


def held_test(trial, kind="rtsp"):
    """Test of a camera (`kind` "rtsp" or "mjpeg") whose log-ins got no verdict until its account was held back: the
    held-back text at once, no log-in, and no other transport tried."""
    if kind == "mjpeg":
        peer = trial.http_camera(authentication="digest", unanswered=True)
        camera = record("Silent", f"http://127.0.0.1:{peer.port}/video.mjpg", MJPEG, password="wrong")
        logins = lambda: [each for each in peer.call("requests") if each["authorization"]]  # noqa: E731
    else:
        address, requests = trial.rtsp_camera(**strict(login_delay=-1))
        camera = record("Silent", f"{address}/live", password="wrong")
        logins = requests.logins
    trial.profile([camera])
    app = trial.app(f"GID={camera['gID']}")
    held = wait_until(lambda: app.said("gave no answer"), 300)  # its log-ins go one at a time, 30 s each
    held_after = round(held[0][0] - app.started, 1) if held else None
    app.quit()
    before = len(logins())
    app = trial.app()
    time.sleep(3)
    pressed = edit_and_test(trial)
    told = wait_until(lambda: app.said("It is asked again by itself", pressed), 120)
    time.sleep(3)
    return {"kind": kind, "held back after (s)": held_after, "log-ins before the Test": before,
            "told after (s)": round(told[0][0] - pressed, 2) if told else None, "told": told[0][1] if told else None,
            "log-ins of the Test": len(logins()) - before,
            "other transports tried": len(app.said("Transport protocol:", pressed)), "shot": trial.shot("told"),
            "quit": app.quit()}


def mistyped(trial, transport, where):
    """A mistyped password in a view (`where` "view") or in Test ("test"): one log-in, refused, and said at once."""
    address, requests = trial.rtsp_camera(**strict())
    camera = record("Mistyped", f"{address}/live", transport=transport, password="wrong")
    trial.profile([camera])
    if where == "view":
        app = trial.app(f"GID={camera['gID']}")
    else:
        app = trial.app()
        time.sleep(3)
        edit_and_test(trial)
    refused = wait_until(requests.refused, 30)
    answered = refused[0]["answered"] if refused else time.time()
    time.sleep(max(0.0, answered + 0.9 - time.time()))
    shot = trial.shot("0.9s-after-the-refusal")
    told = wait_until(lambda: app.said(REFUSED), 10)
    time.sleep(3)
    return {"transport": transport, "where": where, "log-ins": len(requests.logins()),
            "refused": len(requests.refused()),
            "told after the refusal (s)": round(told[0][0] - answered, 2) if told and refused else None,
            "shot": shot, "quit": app.quit()}


def slow_wall(trial, side=6, delay=0.2):
    """A wall of a recorder that takes `delay` seconds over each answer: at 0.2 s every cell plays within 2 s of the
    first request; and quitting asks each session to end, with credentials, none refused."""
    address, requests = trial.rtsp_camera(**strict(answer_delay=delay))
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, side * side + 1)]
    trial.profile(channels, (side, side))
    app = trial.app()
    plays = lambda: {each["request"] for each in requests.taken("PLAY")}  # noqa: E731
    wait_until(lambda: len(plays()) >= side * side, 60)
    first = min(each["time"] for each in requests.all())
    last_play = max(each["answered"] for each in requests.taken("PLAY"))
    time.sleep(3)
    shot = trial.shot("playing")
    since = time.time()
    quit = app.quit()
    time.sleep(1)
    teardowns = [each for each in requests.of("TEARDOWN") if each["time"] >= since]
    return {"side": side, "delay": delay, "cells playing": len(plays()), "the last PLAY answered after the first request (s)":
            round(last_play - first, 2), "TEARDOWNs": len(teardowns),
            "with credentials": len([each for each in teardowns if each["credentials"]]),
            "taken": len([each for each in teardowns if each.get("taken")]), "refused": len(requests.refused()),
            "quit": quit, "shot": shot}


def password_change(trial, when, kept=False, side=3):
    """A `side` x `side` wall of the 0.2 s recorder whose password changes while the app is closed (`when` "closed")
    or while the wall plays ("playing"), the recorder ending its sessions or, with `kept`, keeping them (of 10 s) and
    refusing each request with the old password: the recorder refuses four log-ins in all, and every cell says refused. At the
    quit, each session is asked to end, none with the refused credentials."""
    cells = side * side
    # Sessions kept, the change is heard of as keep-alives meet it: they come every 5 s.
    address, requests = trial.rtsp_camera(**strict(answer_delay=0.2, timeout=10 if kept else 60))
    recorder = trial.last_peer()
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, cells + 1)]
    trial.profile(channels, (side, side))
    app = trial.app()
    played = wait_until(lambda: len({each["request"] for each in requests.taken("PLAY")}) >= cells, 60)
    time.sleep(2)
    if when == "closed":
        app.quit()
        recorder.call("set_password", password="changed", keep_sessions=kept)
        app = trial.app()
    else:
        recorder.call("set_password", password="changed", keep_sessions=kept)
    changed = time.time()
    told = wait_until(lambda: len(app.said(REFUSED, changed)) >= cells and app.said(REFUSED, changed), 90)
    time.sleep(10)
    result = {"when": when, "kept": kept, "played before": bool(played), "refused": len(requests.refused()),
              "cells told refused": len(app.said(REFUSED, changed)),
              "told after (s)": round(told[-1][0] - changed, 1) if told else None,
              "no answer said": app.said_no_answer(), "shot": trial.shot("after-the-change")}
    quitting = time.time()
    result["quit"] = app.quit()
    teardowns = [each for each in requests.of("TEARDOWN ") if each["time"] >= quitting]
    return result | {"refused in all": len(requests.refused()), "TEARDOWNs at the quit": len(teardowns),
                     "with credentials": sum(bool(each["credentials"]) for each in teardowns)}


def refused_sound(trial):
    """A 3 x 3 wall of a recorder that answers the sound's SETUP with 401 on its nonce, as for a track that the account
    may not have: every cell plays its picture, and nothing says refused or no answer."""
    address, requests = trial.rtsp_camera(**strict(sound=True, refused_tracks=["trackID=2"]))
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 10)]
    trial.profile(channels, (3, 3))
    app = trial.app()
    start = time.time()
    wait_until(lambda: len({each["request"] for each in requests.taken("PLAY")}) >= 9, 60)
    shots = trial.shots_after(start, (15, 30))
    return {"cells whose PLAY was taken": len({each["request"] for each in requests.taken("PLAY")}),
            "sound SETUPs": len(requests.of("SETUP", "trackID=2")), "DESCRIBEs": len(requests.of("DESCRIBE")),
            "refused": len(requests.refused()), "refused said": app.said(REFUSED), "no answer said":
            app.said_no_answer(), "shots": shots, "quit": app.quit()}


def slow_boot(trial, slow=35):
    """A 2 x 2 wall on a fresh profile of a recorder that answers no log-in for its first `slow` seconds after its
    boot: the wall plays by 70 s."""
    address, requests = trial.rtsp_camera(**strict(slow_until=slow))
    booted = time.time()
    channels = [record(f"Channel {i}", f"{address}/channel{i}") for i in range(1, 5)]
    trial.profile(channels, (2, 2))
    app = trial.app()
    plays = lambda: {each["request"] for each in requests.taken("PLAY")}  # noqa: E731
    wait_until(lambda: len(plays()) >= 4, 75)
    last = max((each["answered"] for each in requests.taken("PLAY")), default=None)
    shots = trial.shots_after(booted, (30, 50, 70))
    return {"cells whose PLAY was taken": len(plays()),
            "the last PLAY answered after the boot (s)": round(last - booted, 1) if last else None,
            "log-ins": len(requests.logins()), "refused": len(requests.refused()),
            "no answer said": app.said_no_answer(), "shots": shots, "quit": app.quit()}


def renewing(trial, transport, minutes=10):
    """A camera whose one nonce its keep-alives renew once it is 1.5 s old, with a session time-out of 6 s, watched in
    the full-screen view for `minutes`: one session, nothing refused, and the picture moving at every look (every 4 s)."""
    options = strict(renew_nonce=1.5, expire_sessions=True)
    for method in ("SETUP", "PLAY"):
        options["script"][method] = [[reply.replace("timeout=60", "timeout=6") for reply in each]
                                     for each in options["script"][method]]
    address, requests = trial.rtsp_camera(**options)
    camera = record("Renewing", f"{address}/live", transport=transport)
    trial.profile([camera])
    app = trial.app(f"GID={camera['gID']}")
    wait_until(lambda: requests.taken("PLAY"), 30)
    time.sleep(3)
    start, looks, frozen, last = time.time(), 0, [], trial.screen.digest()
    while time.time() < start + 60 * minutes:
        time.sleep(4)
        now = trial.screen.digest()
        looks += 1
        if now == last:
            frozen.append(round(time.time() - start))
        last = now
    renewals = [each for each in requests.logins() if each.get("renewal")]
    return {"transport": transport, "minutes": minutes, "looks": looks, "frozen at (s)": frozen,
            "sessions (PLAY taken)": len(requests.taken("PLAY")), "DESCRIBEs": len(requests.of("DESCRIBE")),
            "renewals": len(renewals), "refused": len(requests.refused()), "no answer said": app.said_no_answer(),
            "shot": trial.shot("after"), "quit": app.quit()}


def slow_wrong(trial, delay, minutes=60):
    """A 2 x 2 wall of a recorder with a wrong password, which takes `delay` seconds over each refusal (a negative
    delay: it never answers a wrong password), left open for `minutes`: the log-ins it meets, counted every 5
    minutes."""
    address, requests = trial.rtsp_camera(**strict(login_delay=delay))
    channels = [record(f"Channel {i}", f"{address}/channel{i}", password="wrong") for i in range(1, 5)]
    trial.profile(channels, (2, 2))
    app = trial.app()
    start, marks = time.time(), {}
    for mark in range(5, int(minutes) + 1, 5):
        time.sleep(max(0.0, start + 60 * mark - time.time()))
        marks[mark] = len(requests.logins())
    return {"delay": delay, "minutes": minutes, "log-ins by the minute": marks, "refused": len(requests.refused()),
            "refused said": len(app.said(REFUSED)), "no answer said": len(app.said_no_answer()),
            "shot": trial.shot("after"), "quit": app.quit()}


def onvif_wrong(trial, kind, starts=10):
    """An ONVIF camera of tests/rig/onvif_device set up with a wrong password at each of `starts` starts, as the main
    page sets up a camera of an imported list: "500" and "empty" answer GetDeviceInformation with credentials by a
    server's failure or with nothing, "wsse" refuses with WS-Security's own fault, "profiles" answers GetProfiles to
    anyone. Counted on the device: at most four requests whose credentials it refused, and every start says refused
    (the screenshots)."""
    answers = {"500": ("", 500), "empty": ("", 200)}
    opened = {"profiles": {"open_operations": ["GetProfiles"]}}
    log = trial.home / "requests-onvif.jsonl"
    device = trial.onvif_device(request_log=str(log), **({"token_refusal": "wsse"} if kind == "wsse" else {}),
                                **opened.get(kind, {}))
    if kind in answers:
        body, status = answers[kind]
        device.call("add_rule", operation="GetDeviceInformation", action="answer", body=body, status=status)
    camera = record("ONVIF camera", f"127.0.0.1:{device.port}", ONVIF, password="wrong") | {"bONVIFInfoPending": True}
    trial.profile([camera])

    def refused():
        lines = log.read_text().splitlines() if log.exists() else []
        return len([line for line in map(json.loads, lines) if line["has_credentials"] and line["denial"]])

    each_start = []
    for start in range(starts):
        before = refused()
        app = trial.app()
        # The set-up has ended once the device has heard nothing for two seconds.
        wait_until(lambda: log.exists() and time.time() - log.stat().st_mtime > 2 and time.time() - app.started > 4,
                   60)
        each_start.append({"refused on the device": refused() - before, "shot": trial.shot(f"start-{start}"),
                           "quit": app.quit()})
    return {"kind": kind, "starts": each_start, "refused in all": refused()}


def onvif_user(trial, starts=3):
    """A User-level account on an ONVIF camera of tests/rig/onvif_device that tells anyone what it is, with the right
    password, set up at each of `starts` starts as the main page sets up a camera of an imported list: the account may
    not make the optional requests, which the device refuses though the password is right. At every start the camera's
    view plays (a PLAY reaches the stream's camera), the device refuses no password, and nothing says refused (the
    screenshots)."""
    address, requests = trial.rtsp_camera(**strict())
    log = trial.home / "requests-onvif.jsonl"
    device = trial.onvif_device(request_log=str(log), rights="user", open_device_information=True,
                                password="secret", stream_uri=address + "/{profile}")
    camera = record("ONVIF camera", f"127.0.0.1:{device.port}", ONVIF) | {"bONVIFInfoPending": True}
    trial.profile([camera])

    def lines():
        return [json.loads(line) for line in (log.read_text().splitlines() if log.exists() else ())]

    each_start = []
    for start in range(starts):
        before_plays, before = len(requests.taken("PLAY")), len(lines())
        app = trial.app()
        # The set-up, if any, has ended once the device has heard nothing for two seconds; then the camera's view.
        wait_until(lambda: time.time() - app.started > 4 and (not log.exists() or time.time() - log.stat().st_mtime > 2),
                   60)
        trial.click("first_tile")
        played = wait_until(lambda: len(requests.taken("PLAY")) > before_plays, 30)
        time.sleep(3)
        these = lines()[before:]
        each_start.append({"played": bool(played), "requests": len(these),
                           "password refused": len([each for each in these if each["denial"]]),
                           "refused for the account's rights": len([each for each in these if each["unauthorized"]]),
                           "shot": trial.shot(f"start-{start}"), "quit": app.quit()})
    return {"starts": each_start}


def big_book(trial, delay=0.0, accounts=100_000):
    """The main page with a count of refused log-ins of `accounts` accounts (15 MB), as an older version may have left
    it: its first camera's tile clicked by X's test extension as a mouse would, the pointer over the tile from before
    the launch, once the tile is drawn and at least `delay` seconds after the window is on the screen. The click is
    answered when the camera's view sends its first request to the camera."""
    address, requests = trial.rtsp_camera(**strict())
    trial.profile([record("Camera", f"{address}/live")])
    book = trial.home / "config" / "kestrove" / "log-in-refusals.json"
    if accounts:
        now = int(time.time())
        entries = ",".join(f'"{hashlib.sha256(str(i).encode()).hexdigest()}":{{"changed":{now - i},"since":4,'
                           f'"http://10.0.0.1:80":{{"refused":4,"accepted":false}}}}' for i in range(accounts))
        book.write_text('{"accounts":{' + entries + "}}")
        book.chmod(0o600)
    size = book.stat().st_size if book.exists() else 0
    trial.screen.point(*AT["first_tile"])
    launched = time.time()
    app = trial.app()
    shown = wait_until(trial.screen.shown_windows, 30)
    mapped = time.time()
    # The tile's frame, lighter than the page behind it, once the page is drawn.
    drawn = wait_until(lambda: sum(trial.screen.pixel(*AT["tile_frame"])) > 3 * 40 and time.time(), 10)
    time.sleep(max(0.0, mapped + delay - time.time()))
    clicked = time.time()
    trial.screen.press()
    opened = wait_until(requests.all, 10)
    shots = trial.shots_after(mapped, (0.5, 1.0, 3.0))
    return {"book (bytes)": size, "window": shown, "window mapped after the launch (s)": round(mapped - launched, 2),
            "the tile drawn after the window (s)": round(drawn - mapped, 3) if drawn else None,
            "clicked after the window (s)": round(clicked - mapped, 3),
            "the view's first request after the click (s)": round(opened[0]["time"] - clicked, 2) if opened else None,
            "set aside": sorted(each.name for each in book.parent.glob("log-in-refusals.json.*")), "shots": shots,
            "quit": app.quit()}


TRIALS = {each.__name__: each for each in (calibrate, paging, mjpeg_paging, wall, wall_quit, mjpeg_wall_quit,
                                           wrong_quit, teardown, slow_refusal, held_test, mistyped, slow_wall, password_change,
                                           refused_sound, slow_boot, renewing, slow_wrong, onvif_wrong, onvif_user, big_book)}

if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("name", choices=TRIALS)
    parser.add_argument("arguments", nargs="*", type=json.loads, help="more arguments of the trial, in JSON")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--keep", type=Path, default=ROOT / "build" / "trials")
    chosen = parser.parse_args()
    for run in range(chosen.runs):
        suffix = "-".join(str(each) for each in chosen.arguments)
        with Trial(chosen.keep / "-".join(filter(None, (chosen.name, suffix, str(run))))) as trial:
            print(json.dumps({"run": run} | TRIALS[chosen.name](trial, *chosen.arguments)), flush=True)
