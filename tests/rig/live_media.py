"""Live RTP media of a camera, made by GStreamer: moving pictures and a steady tone.

    media = LiveMedia({"video": "jpeg", "audio": "aac", "units": 4}, send)

`send(track, packet)` is called on GStreamer's threads with each RTP packet: track 0 is the video, 1 the sound. AAC
is packed here (RFC 3640, AAC-hbr), `units` access units to a packet, as most encoders do. With "in_band": false
H.264 comes without its parameter sets, as from a camera that names them only in its description
(`h264_parameter_sets`). With "second_pps": true every H.264 picture refers to a second PPS, one that differs from
the first only in its identifier (1), as from a camera that keeps one PPS for some pictures and one for others.
"""

import base64
import functools
import random
import re
import struct
import threading

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstApp", "1.0")
from gi.repository import Gst  # noqa: E402

# The bindings make the class of a GStreamer struct the first time one is met. Met first on two of GStreamer's threads
# at once, the one made second can be left without its methods and then stand for every sample of the process
# ("'Sample' object has no attribute 'get_buffer'"): they are made here, before any pipeline runs.
_CLASSES = (Gst.Sample, Gst.Buffer)

TONE = 500  # Hz
AAC_RATE = 16000
AAC_PAYLOAD_TYPE = 97
SAMPLES_PER_UNIT = 1024

PICTURES = "videotestsrc is-live=true pattern=ball ! video/x-raw,format=I420,width=320,height=240,framerate=25/1"
H264 = f"{PICTURES} ! x264enc tune=zerolatency speed-preset=superfast key-int-max=25 threads=1"
# Baseline H.264 has no CABAC, so a slice header can grow by a few bits with nothing behind it to realign; and one
# unit to a packet, so that each can be changed whole.
BASELINE_CAPS = "video/x-h264,profile=(string)constrained-baseline"
VIDEO = {
    "jpeg": f"{PICTURES} ! jpegenc quality=60 ! rtpjpegpay pt=26",
    "h264": f"{H264} ! rtph264pay pt=96 config-interval=-1",
    "h264-second-pps": f"{H264} ! {BASELINE_CAPS} ! rtph264pay pt=96 config-interval=-1 aggregate-mode=none mtu=60000",
}
H264_SPS, H264_PPS, H264_STAP_A = 7, 8, 24
H264_SLICES = (1, 5)
TONE_SOURCE = f"audiotestsrc is-live=true freq={TONE}"
AUDIO = {
    "pcmu": f"{TONE_SOURCE} samplesperbuffer=320 ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay pt=0",
    "pcma": f"{TONE_SOURCE} samplesperbuffer=320 ! audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay pt=8",
    "aac": f"{TONE_SOURCE} samplesperbuffer={SAMPLES_PER_UNIT} ! audio/x-raw,rate={AAC_RATE},channels=1"
    " ! voaacenc ! aacparse ! audio/mpeg,stream-format=raw",
}


def aac_config():
    """The AudioSpecificConfig of the tone in hexadecimal: AAC LC, 16 kHz, one channel."""
    frequency_index = 8  # 16000 Hz
    return f"{(2 << 11) | (frequency_index << 7) | (1 << 3):04x}"


@functools.cache
def h264_parameter_sets(second_pps=False):
    """The SPS and the PPS of the live H.264 in Base64, as a description's sprop-parameter-sets name them; with
    `second_pps` also the second PPS."""
    Gst.init(None)
    caps = BASELINE_CAPS if second_pps else "video/x-h264"
    pipeline = Gst.parse_launch(f"{H264} ! {caps},stream-format=byte-stream ! appsink name=out")
    pipeline.set_state(Gst.State.PLAYING)
    sample = pipeline.get_by_name("out").emit("try-pull-sample", 10 * Gst.SECOND)
    buffer = sample.get_buffer()
    data = buffer.extract_dup(0, buffer.get_size())
    pipeline.set_state(Gst.State.NULL)
    units = {unit[0] & 0x1F: unit for unit in re.split(b"\x00\x00\x00\x01|\x00\x00\x01", data) if unit}
    sets = [units[H264_SPS], units[H264_PPS]] + ([referring_to_second_pps(units[H264_PPS])] if second_pps else [])
    return [base64.b64encode(unit).decode() for unit in sets]


def _rbsp_bits(unit):
    """The bits of an H.264 unit after its header, without emulation prevention, stop bit and alignment."""
    rbsp = unit[1:].replace(b"\x00\x00\x03", b"\x00\x00")
    bits = "".join(f"{byte:08b}" for byte in rbsp)
    return bits[: bits.rindex("1")]


def _unit(header, bits):
    bits += "1"
    bits += "0" * (-len(bits) % 8)
    unit, zeros = bytearray(header), 0
    for byte in (int(bits[i : i + 8], 2) for i in range(0, len(bits), 8)):
        if zeros >= 2 and byte <= 3:
            unit.append(3)
            zeros = 0
        unit.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return bytes(unit)


def _after_exp_golomb(bits, position):
    return position + 2 * (bits.index("1", position) - position) + 1


def referring_to_second_pps(unit):
    """A PPS with the identifier 1 in place of 0, or a slice of a picture that refers to it in place of PPS 0."""
    bits = _rbsp_bits(unit)
    position = 0
    if unit[0] & 0x1F in H264_SLICES:
        position = _after_exp_golomb(bits, _after_exp_golomb(bits, 0))  # first_mb_in_slice, slice_type
    if bits[position] != "1":
        raise ValueError("not PPS 0")
    return _unit(unit[:1], bits[:position] + "010" + bits[position + 1 :])


def without_parameter_sets(packet):
    """An H.264 RTP packet without the SPS and PPS that it carries; None when nothing else is left."""
    header, payload = packet[:12], packet[12:]
    kind = payload[0] & 0x1F
    if kind in (H264_SPS, H264_PPS):
        return None
    if kind != H264_STAP_A:
        return packet
    kept, rest = b"", payload[1:]
    while len(rest) > 2:
        (size,) = struct.unpack(">H", rest[:2])
        unit, rest = rest[2 : 2 + size], rest[2 + size :]
        if unit and unit[0] & 0x1F not in (H264_SPS, H264_PPS):
            kept += struct.pack(">H", size) + unit
    return header + payload[:1] + kept if kept else None


class AACPacker:
    """Puts `units` access units into each packet, behind one 16-bit AU header each (13 bits of size, an index of 0)."""

    def __init__(self, units):
        self.units = units
        self.pending = []
        self.sequence = random.randrange(1 << 16)
        self.first_time = None
        self.offset = random.randrange(1 << 32)
        self.ssrc = random.randrange(1 << 32)

    def add(self, unit):
        """The next packet, once enough units have come."""
        self.pending.append(unit)
        if len(self.pending) < self.units:
            return None
        units, self.pending = self.pending, []
        self.first_time = 0 if self.first_time is None else self.first_time + self.units * SAMPLES_PER_UNIT
        headers = b"".join(struct.pack(">H", len(unit) << 3) for unit in units)
        time = (self.offset + self.first_time) & 0xFFFFFFFF
        rtp = struct.pack(">BBHII", 0x80, 0x80 | AAC_PAYLOAD_TYPE, self.sequence, time, self.ssrc)
        self.sequence = (self.sequence + 1) & 0xFFFF
        return rtp + struct.pack(">H", 16 * len(units)) + headers + b"".join(units)


class LiveMedia:
    """Runs until `stop`."""

    def __init__(self, media, send):
        Gst.init(None)
        self._send = send
        self._lock = threading.Lock()
        self._stopped = False
        self._pipelines = []
        self._second_pps = media.get("video") == "h264" and media.get("second_pps", False)
        tracks = [VIDEO["h264-second-pps" if self._second_pps else media.get("video", "jpeg")]]
        if media.get("audio"):
            tracks.append(AUDIO[media["audio"]])
        self._packer = AACPacker(media.get("units", 1)) if media.get("audio") == "aac" else None
        self._strip_sets = media.get("video") == "h264" and not media.get("in_band", True)
        for track, text in enumerate(tracks):
            pipeline = Gst.parse_launch(f"{text} ! appsink name=out emit-signals=true sync=false")
            pipeline.get_by_name("out").connect("new-sample", self._on_sample, track)
            self._pipelines.append(pipeline)
        for pipeline in self._pipelines:
            pipeline.set_state(Gst.State.PLAYING)

    def stop(self):
        with self._lock:
            self._stopped = True
        for pipeline in self._pipelines:
            pipeline.set_state(Gst.State.NULL)

    def _on_sample(self, sink, track):
        buffer = sink.emit("pull-sample").get_buffer()
        data = buffer.extract_dup(0, buffer.get_size())
        if track == 1 and self._packer:
            data = self._packer.add(data)
        elif track == 0 and self._second_pps and data[12] & 0x1F in H264_SLICES + (H264_PPS,):
            data = data[:12] + referring_to_second_pps(data[12:])
        if track == 0 and self._strip_sets:
            data = without_parameter_sets(data)
        with self._lock:
            if data and not self._stopped:
                self._send(track, data)
        return Gst.FlowReturn.OK
