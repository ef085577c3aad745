#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "codec/VideoEncoding.h"
#include "codec/WaveFormat.h"
#include "streaming/rtp/RTPDescription.h"

struct RTSPResponse;

/// What the answer to DESCRIBE says of a camera's video track and its audio track.
struct MediaDescription {
    /// Something that the reading has to tell.
    struct Remark {
        enum class Kind { Status, Log, Report };
        Kind kind;
        QString sText;
    };

    /// Reads the video part and then, unless the video cannot be played or `bMuted` is set, the audio part. Throws
    /// `ErrorKind::InvalidData` for a malformed number in the video part; one in the audio part costs only the sound.
    static MediaDescription Read(const RTSPResponse& response, const QString& sStreamAddress, bool bMuted);

    /// The address of PLAY and TEARDOWN.
    QString sPlayPath;
    /// The base of relative control addresses; it ends with "/".
    QString sBasePath;
    /// The addresses of the two SETUP requests; empty for a track that is not to be set up.
    QString sVideoControlURL;
    QString sAudioControlURL;

    /// Payload types, encoding names, parameter sets and clock rate.
    RTPDescription rtp;

    /// Nothing can be played, for the reason in `sVideoFailureInformation`. That text may also be a mere warning.
    bool bVideoFailed = false;
    QString sVideoFailureInformation;

    VideoEncoding videoEncoding = VideoEncoding::H264;
    QString packetization_mode = "0";
    QString Profile_level_id;
    QString H264ProfileInfo;
    QString MPEG4ProfileInfo;
    /// The MPEG-4 Visual configuration in hexadecimal.
    QString config;

    /// "G.711 µ-law", "G.711 A-law" or "AAC"; empty without sound that can be played.
    QString AudioEncodingCommonName;
    int bitrate = 16000;
    std::optional<WaveFormatEx> Wfx;
    std::optional<HEAACWaveFormat> HEAACwf;

    std::vector<Remark> remarks;
};
