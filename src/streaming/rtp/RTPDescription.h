#pragma once

#include <QString>

#include "codec/VideoEncoding.h"
#include "streaming/rtp/AUHeaders.h"

/// What the RTP receiver must know of the session description, and of the decoder's options.
struct RTPDescription {
    static constexpr int kPayloadTypeJPEG = 26;
    static constexpr int kPayloadTypeNone = 255;

    int iVideoPayloadtype = kPayloadTypeNone;
    /// "H264", "H265" or "MP4V-ES", in upper case; not looked at for JPEG.
    QString sVideoEncodingName{};
    /// H.264 parameter sets: Base64 texts separated by commas.
    QString Sprop_parameter_sets{};
    /// H.265 parameter sets in Base64.
    QString sprop_vps{};
    QString sprop_sps{};
    QString sprop_pps{};
    /// After so many pictures the player is set up even without a PPS from the stream itself.
    int iH264InitializationSizeMax = 0;

    int iAudioPayloadtype = kPayloadTypeNone;
    /// "MPEG4-GENERIC", "G.711 PCMU" or "G.711 PCMA" in any case; other audio is ignored.
    QString AudioEncodingName = QStringLiteral("Unknown");
    /// Audio is ignored unless this is above 0.
    int ClockRateAudioHZ = 0;
    /// The headers of AAC access units, and the time of one unit on the audio clock.
    AUHeaderFormat auHeaderFormat{};
    int constantDuration = 1024;

    /// Audio packets are counted but not decoded.
    bool bMuted = false;
    /// The software decode path is used in place of the player.
    bool bUseOpenSouce = false;
};
