"""The sources, configurations and profiles that a camera starts with, in the form of the Media service.

``configurations`` maps a kind to its configurations by token. ``profiles`` maps a token to the profile's "Name",
"fixed" flag and, by kind, the tokens of its configurations.
"""

from .base import by_token, size, span

VIDEO_SOURCE = "VideoSource1"
#: In the order of a Media profile's members.
KINDS = ("VideoSource", "AudioSource", "VideoEncoder", "AudioEncoder", "VideoAnalytics", "PTZ", "Metadata",
         "AudioOutput", "AudioDecoder")  # fmt: skip


def entity(token, name, **members):
    return {"@token": token, "Name": name, "UseCount": 1, **members}


def _session():
    multicast = {"Address": {"Type": "IPv4", "IPv4Address": "0.0.0.0"}, "Port": 0, "TTL": 1, "AutoStart": False}
    return {"Multicast": multicast, "SessionTimeout": "PT60S"}


def _video_encoder(token, name, encoding, width, height, frame_rate, bit_rate):
    rate = {"FrameRateLimit": frame_rate, "EncodingInterval": 1, "BitrateLimit": bit_rate}
    h264 = {"GovLength": 50, "H264Profile": "Main"} if encoding == "H264" else None
    picture = {"Encoding": encoding, "Resolution": size(width, height), "Quality": 4}
    return entity(token, name, **picture, RateControl=rate, H264=h264, **_session())


def _audio_configurations():
    return {
        "AudioSource": by_token(entity("AudioSourceConfig1", "Microphone", SourceToken="AudioSource1")),
        "AudioEncoder": by_token(
            entity("AudioG711", "G.711", Encoding="G711", Bitrate=64, SampleRate=8, **_session()),
            entity("AudioAAC", "AAC", Encoding="AAC", Bitrate=32, SampleRate=16, **_session()),
        ),
        "AudioOutput": by_token(entity("AudioOutputConfig1", "Speaker", OutputToken="AudioOutput1", OutputLevel=80)),
        "AudioDecoder": by_token(entity("AudioDecoder1", "Talk-back")),
    }


def initial(options):
    bounds = {"@x": 0, "@y": 0, "@width": 1920, "@height": 1080}
    status = {"Status": True, "Position": True}
    configurations = {kind: {} for kind in KINDS}
    configurations.update(
        VideoSource=by_token(entity("VideoSourceConfig1", "Sensor", SourceToken=VIDEO_SOURCE, Bounds=bounds)),
        VideoEncoder=by_token(
            _video_encoder("EncoderMain", "Main encoder", "H264", 1920, 1080, 25, 4096),
            _video_encoder("EncoderSub", "Sub encoder", "H264", 640, 360, 15, 512),
            _video_encoder("EncoderJPEG", "JPEG encoder", "JPEG", 1280, 720, 10, 8192),
        ),
        Metadata=by_token(entity("Metadata1", "Metadata", PTZStatus=status, Analytics=False, **_session())),
    )
    if options.h265:
        configurations["VideoEncoder"].update(by_token(_video_encoder("EncoderH265", "HEVC encoder", "H265", 2560, 1440,
                                                                      25, 4096)))
    shared = {"fixed": True, "VideoSource": "VideoSourceConfig1"}
    if options.audio:
        configurations.update(_audio_configurations())
        shared.update(AudioSource="AudioSourceConfig1", AudioEncoder="AudioG711")
    imaging = {"Brightness": 50, "ColorSaturation": 55, "Contrast": 60, "IrCutFilter": "AUTO", "Sharpness": 40}
    source = {"@token": VIDEO_SOURCE, "Framerate": 25, "Resolution": size(1920, 1080), "Imaging": imaging}
    return {
        "configurations": configurations,
        "profiles": {
            "main": {"Name": "Main stream", "VideoEncoder": "EncoderMain", **shared},
            "sub": {"Name": "Sub stream", "VideoEncoder": "EncoderSub", **shared},
            "jpeg": {"Name": "JPEG stream", "VideoEncoder": "EncoderJPEG", **shared},
            **({"hevc": {"Name": "HEVC stream", "VideoEncoder": "EncoderH265", **shared}} if options.h265 else {}),
        },
        "video_sources": [source],
        "audio_sources": [{"@token": "AudioSource1", "Channels": 1}] if options.audio else [],
        "audio_outputs": [{"@token": "AudioOutput1"}] if options.audio else [],
        "video_encoder_options": _video_encoder_options(),
        "stream_uri": options.stream_uri,
        "snapshot_uri": "http://{host}:{port}/snapshot/{profile}.jpg",
    }


def _video_encoder_options():
    resolutions = {"ResolutionsAvailable": [size(1920, 1080), size(1280, 720), size(640, 360)]}
    rates = {"FrameRateRange": span(1, 30), "EncodingIntervalRange": span(1, 4)}
    predicted = {**resolutions, "GovLengthRange": span(1, 150), **rates}
    return {
        "QualityRange": span(1, 6),
        "JPEG": {**resolutions, **rates},
        "MPEG4": {**predicted, "Mpeg4ProfilesSupported": ["SP"]},
        "H264": {**predicted, "H264ProfilesSupported": ["Baseline", "Main", "High"]},
    }
