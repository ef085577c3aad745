"""A camera made of GStreamer's RTSP server. One port serves TCP, UDP and the HTTP tunnel.

    python3 -m rtsp_server '{"port": 8554, "streams": [{"path": "/front", "audio": "pcmu"}]}'

Each stream's pictures are encoded once, at the start, and then sent in a loop, so a running server costs next to no
CPU. tests/support/RtspServer.h is the C++ end.
"""

import dataclasses
import itertools
import pathlib
import subprocess
import tempfile
import threading

import gi

import peer

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

H265_CRA = 21
H265_PARAMETER_SETS = (32, 33, 34)

AUDIO = {
    "pcmu": "audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1",
    "pcma": "audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1",
    "aac": "audio/x-raw,rate=16000,channels=1 ! voaacenc ! rtpmp4gpay name=pay1 pt=97",
}


@dataclasses.dataclass
class Stream:
    """What one entry of the option `streams` may say."""

    path: str = "/stream"
    codec: str = "h264"  # h264, h265 or jpeg
    audio: str = "none"  # none, or a key of AUDIO
    tone: int = 440  # Hz
    width: int = 320
    height: int = 240
    fps: int = 25
    gop: int = 25  # pictures from one key frame to the next, and the length of the loop
    slices: int = 1
    color: str = ""  # an FFmpeg colour; empty gives a moving pattern, each picture different
    pattern: str = "testsrc2"  # the FFmpeg source of that pattern
    filters: str = ""  # FFmpeg filters for the pictures, applied after the noise
    kbits: int = 0  # when set, noise at about this many kbit/s; with open_gop, the encoder's bit rate
    timestamp: int = -1  # the first video RTP time stamp; random when negative
    dump: str = ""  # a file that receives the loop as an elementary stream
    open_gop: bool = False  # H.265 from a live encoder: one IDR picture, then CRA pictures with leading pictures
    joined_late: bool = False  # with open_gop: a client sees no picture before the first CRA picture
    skipped: int = 0  # with open_gop: a client sees no picture among the first so many
    live_pattern: str = "ball"  # with open_gop: the GStreamer test pattern; "snow" costs many bits

    def encode(self):
        """The coded pictures of one loop."""
        source = f"color=c={self.color}:" if self.color else f"{self.pattern}="
        source += f"s={self.width}x{self.height}:r={self.fps}"
        rate = ""
        if self.kbits:
            source += ",noise=alls=60:allf=t"
            rate = f"-b:v {self.kbits}k -maxrate {self.kbits}k -bufsize {self.kbits}k"
        if self.filters:
            source += f",{self.filters}"
        h26x = f"slices={self.slices}:keyint={self.gop}:scenecut=0:bframes=0"
        encoder = {
            "h264": f"libx264 -preset superfast -x264-params {h26x}",
            "h265": f"libx265 -preset ultrafast -x265-params {h26x}:pools=1:info=0:log-level=none",
            "jpeg": "mjpeg -huffman default -force_duplicated_matrix 1 -q:v 5",
        }[self.codec]
        pixels = "yuvj420p" if self.codec == "jpeg" else "yuv420p"
        with tempfile.TemporaryDirectory() as folder:
            command = f"ffmpeg -nostdin -v error -f lavfi -i {source} -frames:v {self.gop}"
            command += f" -pix_fmt {pixels} -threads 1 -c:v {encoder} {rate} -f image2"
            subprocess.run([*command.split(), f"{folder}/%05d.bin"], check=True)
            pictures = [file.read_bytes() for file in sorted(pathlib.Path(folder).iterdir())]
        if self.dump:
            pathlib.Path(self.dump).write_bytes(b"".join(pictures))
        return pictures

    def live_pipeline(self):
        """Encoded for each client as it plays, as a camera does, so that the pictures never start over."""
        options = f"open-gop=1:bframes=3:scenecut=0:repeat-headers=1:keyint={self.gop}:min-keyint={self.gop}"
        text = f"videotestsrc is-live=true pattern={self.live_pattern}"
        text += f" ! video/x-raw,width={self.width},height={self.height},framerate={self.fps}/1"
        rate = f" bitrate={self.kbits}" if self.kbits else ""
        text += f" ! x265enc name=encoder speed-preset=ultrafast{rate} option-string={options}"
        text += " ! video/x-h265,stream-format=byte-stream,alignment=au ! rtph265pay pt=96 config-interval=-1 name=pay0"
        return f"( {text}{self.sound()} )"

    def sound(self):
        if self.audio == "none":
            return ""
        return f" audiotestsrc is-live=true freq={self.tone} samplesperbuffer=320 ! {AUDIO[self.audio]}"

    def pipeline(self):
        if self.open_gop:
            return self.live_pipeline()
        coded = "stream-format=byte-stream,alignment=au"
        caps, payloader = {
            "h264": (f"video/x-h264,{coded}", "rtph264pay pt=96"),
            "h265": (f"video/x-h265,{coded}", "rtph265pay pt=96"),
            "jpeg": (f"image/jpeg,width={self.width},height={self.height}", "rtpjpegpay"),
        }[self.codec]
        if self.timestamp >= 0:
            payloader += f" timestamp-offset={self.timestamp}"
        text = f"appsrc name=pictures is-live=true format=time caps={caps},framerate={self.fps}/1"
        text += f" ! {payloader} name=pay0"
        return f"( {text}{self.sound()} )"


def nal_units(data):
    """The H.265 NAL units of an access unit in the byte-stream form, with their start codes."""
    return [b"\x00\x00\x01" + unit.rstrip(b"\x00") for unit in data.split(b"\x00\x00\x01")[1:] if unit]


def nal_type(unit):
    return (unit[3] >> 1) & 0x3F


def join_late(media, stream):
    """Lets the coded pictures through from the first CRA picture (type 21) or after `skipped` pictures. Before that
    only the parameter sets go on, so that the client knows them."""
    state = {"joined": not stream.joined_late and stream.skipped == 0, "seen": 0}
    pad = media.get_element().get_by_name("encoder").get_static_pad("src")

    def probe(_pad, info):
        if state["joined"]:
            return Gst.PadProbeReturn.OK
        buffer = info.get_buffer()
        units = nal_units(buffer.extract_dup(0, buffer.get_size()))
        state["seen"] += 1
        if stream.joined_late:
            state["joined"] = any(nal_type(unit) == H265_CRA for unit in units)
        else:
            state["joined"] = state["seen"] > stream.skipped
        if state["joined"]:
            return Gst.PadProbeReturn.OK
        sets = b"".join(unit for unit in units if nal_type(unit) in H265_PARAMETER_SETS)
        if sets:
            sent = Gst.Buffer.new_wrapped(sets)
            sent.pts, sent.dts, sent.duration = buffer.pts, buffer.dts, buffer.duration
            pad.get_peer().chain(sent)
        return Gst.PadProbeReturn.DROP

    pad.add_probe(Gst.PadProbeType.BUFFER, probe)


def make_factory(stream):
    """Every client gets a pipeline of its own, which begins with the key frame."""
    pictures = [] if stream.open_gop else stream.encode()

    def configure(_factory, media):
        if stream.open_gop:
            join_late(media, stream)
            return
        numbers = itertools.count()

        def push(source, _size):
            number = next(numbers)
            buffer = Gst.Buffer.new_wrapped(pictures[number % len(pictures)])
            buffer.pts = buffer.dts = number * Gst.SECOND // stream.fps
            buffer.duration = Gst.SECOND // stream.fps
            source.emit("push-buffer", buffer)

        media.get_element().get_by_name("pictures").connect("need-data", push)

    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(stream.pipeline())
    factory.connect("media-configure", configure)
    permissions = GstRtspServer.RTSPPermissions()
    for permission in ("media.factory.access", "media.factory.construct"):
        permissions.add_permission_for_role("viewer", permission, True)
    factory.set_permissions(permissions)
    return factory


def make_auth(user, password, basic):
    token = GstRtspServer.RTSPToken()
    token.set_string("media.factory.role", "viewer")
    auth = GstRtspServer.RTSPAuth()
    if basic:
        auth.add_basic(GstRtspServer.RTSPAuth.make_basic(user, password), token)
    else:
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        auth.add_digest(user, password, token)
    return auth


class RtspServer:
    """With a `user` it asks for Digest authentication, or for Basic. Port 0 takes a free port."""

    def __init__(self, streams=({},), address="0.0.0.0", port=0, user="", password="", basic=False, session_timeout=60):
        Gst.init(None)
        self._served = []
        self._server = GstRtspServer.RTSPServer(address=address, service=str(port))
        self._server.set_backlog(64)
        if user:
            self._server.set_auth(make_auth(user, password, basic))
        for stream in (Stream(**options) for options in streams):
            self._server.get_mount_points().add_factory(stream.path, make_factory(stream))
        self._server.connect("client-connected", self._watch, session_timeout)
        if not self._server.attach(None):
            raise OSError(f"cannot listen on port {port}")
        GLib.timeout_add_seconds(2, lambda: self._server.get_session_pool().cleanup() >= 0)
        threading.Thread(target=GLib.MainLoop().run, daemon=True).start()

    def info(self):
        return {"port": self._server.get_bound_port()}

    def count(self, method):
        """How many requests of that method have been served."""
        return self._served.count(method)

    def _watch(self, _server, client, session_timeout):
        for signal in ("options", "describe", "setup", "play", "get-parameter", "teardown"):
            method = signal.upper().replace("-", "_")
            client.connect(f"{signal}-request", lambda *_, method=method: self._served.append(method))
        client.connect("new-session", lambda _client, session: session.set_timeout(session_timeout))


if __name__ == "__main__":
    peer.run(RtspServer)
