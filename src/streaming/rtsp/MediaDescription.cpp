/*
 * Turns the answer to a DESCRIBE request into the addresses, codec parameters and audio formats
 * needed to set up and play a stream. The video section is read first, because it also settles the
 * base address against which the audio address is resolved. A video problem either stops the
 * reading or is only noted, while trouble with the sound leaves the video usable. Messages for the
 * user and the log are collected as remarks in the result.
 */
#include "streaming/rtsp/MediaDescription.h"

#include <map>

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include "streaming/rtsp/ProfileInfo.h"
#include "streaming/rtsp/RTSPResponse.h"
#include "streaming/rtsp/SDPText.h"

namespace {

using enum MediaDescription::Remark::Kind;

// The bound also keeps the G.711 byte rate, twice the clock rate, within 2,000,000.
constexpr int kAudioClockRateMax = 1'000'000;

/// "H264/90000" or "MPEG4-GENERIC/16000/2".
struct RTPMap {
    QString sName;
    QString sClockRate;
    QString sChannels;

    static std::optional<RTPMap> Find(const SDPSection& section, const QString& sFormat) {
        // A missing attribute becomes an empty text, which splits into one item and so fails the
        // size test.
        const auto items = section.FormatAttribute("rtpmap", sFormat).value_or(QString()).split('/');
        if (items.size() < 2 || items[0].isEmpty() || items[1].isEmpty()) return std::nullopt;
        // The name is put in upper case because the encodings are later compared exactly. The
        // channel count is optional and stays empty for "H264/90000".
        return RTPMap{items[0].trimmed().toUpper(), items[1], items.value(2).trimmed()};
    }

    /// What a static video payload type means without an rtpmap line (RFC 3551 section 6). JPEG is read apart.
    static std::optional<RTPMap> StaticVideo(int iPayloadType) {
        static const std::map<int, QString> names{{25, "CELB"}, {28, "NV"},   {31, "H261"},
                                                  {32, "MPV"},  {33, "MP2T"}, {34, "H263"}};
        if (!names.contains(iPayloadType)) return std::nullopt;
        return RTPMap{names.at(iPayloadType), "90000", {}};
    }
};

/// Whether the first segment of an address that lacks its scheme names a host: "192.168.1.10:554", "[fe80::1]" or
/// the requested host itself.
bool IsAuthority(const QString& sSegment, const QUrl& request) {
    // A bare IPv4 or IPv6 address is recognised here; one with a port is not a valid
    // `QHostAddress` and is left to the port rule below.
    if (sSegment.startsWith('[') || !QHostAddress(sSegment).isNull()) return true;
    if (sSegment.compare(request.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0) return true;
    const auto iColon = sSegment.lastIndexOf(':');
    const auto sPort = sSegment.sliced(iColon + 1);
    // "camera:554" names a host, but "stream0" and "track:a" do not. Without a colon the index is
    // -1 and the test fails at once.
    return iColon > 0 && !sPort.isEmpty() && std::ranges::all_of(sPort, [](QChar c) { return c.isDigit(); });
}

/// A base address made absolute against the address of the request, as RFC 2326 C.1.1 resolves relative ones.
QString ResolveBase(const QString& sBase, const QString& sRequest) {
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
    // The order matters: a full address is left alone, then a missing scheme is added, and only
    // what names no host is treated as a path.
    if (scheme.match(sBase).hasMatch()) return sBase;
    const QUrl request(sRequest);
    if (sBase.startsWith("//")) return request.scheme() + ':' + sBase;
    // Some cameras leave out just the scheme: "192.168.1.10:554/stream0/".
    if (IsAuthority(sBase.section('/', 0, 0), request)) return request.scheme() + "://" + sBase;
    const auto resolved = request.resolved(QUrl(sBase.startsWith('/') ? sBase : "./" + sBase));
    // If no usable address results, the requested one takes its place, so the caller still gets
    // something to build on.
    return resolved.isValid() && !resolved.isRelative() ? resolved.toString(QUrl::FullyEncoded) : sRequest;
}

/// The transport itself is settled by SETUP (RFC 2326 section 12.39), so that of the media line only has to be RTP.
bool IsRTPProfile(const QString& sProtocol) {
    return sProtocol == "RTP/AVP" || sProtocol == "RTP/AVP/TCP" || sProtocol == "RTP/AVPF" ||
           sProtocol == "RTP/AVPF/TCP";
}

std::vector<std::uint8_t> ParseHex(const QString& sDigits) {
    // Two digits make one byte, so an odd count is refused. The upper limit leaves at most 16,383
    // bytes, which lets the configuration size be stored in 16 bits later.
    if (sDigits.size() % 2 != 0 || !std::in_range<std::int16_t>(sDigits.size())) {
        throw Error(ErrorKind::InvalidData, "Not a valid configuration: " + sDigits);
    }
    std::vector<std::uint8_t> bytes;
    // "1408" gives the bytes 0x14 and 0x08.
    for (qsizetype i = 0; i < sDigits.size(); i += 2) {
        bytes.push_back(ParseSDPNumber<std::uint8_t>(sDigits.sliced(i, 2), 16));
    }
    return bytes;
}

// Gathers one description in `_d` as the sections are read. It keeps a reference to the answer,
// which must outlive it.
class Reader {
public:
    Reader(const RTSPResponse& response, QString sStreamAddress)
        : _response(response), _sStreamAddress(std::move(sStreamAddress)) {}

    // Callable on an expiring reader only, since the result is moved out and the reader is spent
    // afterwards.
    MediaDescription Read(bool bMuted) && {
        ReadVideoPart();
        // Sound is left out when there is no video to go with it, when the video format had to be
        // assumed, or when the caller wants none.
        if (!_d.bVideoFailed && !_bVideoFormatUnknown && !bMuted) ReadAudioPart();
        return std::move(_d);
    }

private:
    void Tell(MediaDescription::Remark::Kind kind, const QString& sText) { _d.remarks.push_back({kind, sText}); }

    // Notes a problem without stopping. A later text replaces this one as the failure information,
    // but both remain among the remarks.
    void Warn(const QString& sText) {
        _d.sVideoFailureInformation = sText;
        Tell(Status, sText);
    }

    // Also marks the video as unusable, which ends the reading once the caller returns.
    void Fail(const QString& sText) {
        Warn(sText);
        _d.bVideoFailed = true;
    }

    QString Resolve(const QString& sControl, bool bAbsolute) const {
        if (bAbsolute) return sControl;
        if (sControl == "*") return _sBase;  // RFC 2326 C.1.1
        return _d.sBasePath + sControl.sliced(sControl.startsWith('/') ? 1 : 0);
    }

    void ReadVideoPart() {
        // This server's streams are given some pictures' time to bring their own parameter sets.
        if (_response.Text().contains("ESNTD RTSP Sev")) _d.rtp.iH264InitializationSizeMax = 20;

        // Content-Base takes precedence over Content-Location, and the requested address serves
        // when both are missing or empty.
        auto sBase = _response.Header(u"Content-Base").value_or(QString());
        if (sBase.isEmpty()) sBase = _response.Header(u"Content-Location").value_or(QString());
        _sBase = sBase.isEmpty() ? _sStreamAddress : ResolveBase(sBase, _sStreamAddress);
        // The default for PLAY, replaced below if the session has a control address of its own.
        // The base path must be set before that, as `Resolve` uses it.
        _d.sPlayPath = _sBase;
        _d.sBasePath = _sBase.endsWith('/') ? _sBase : _sBase + '/';
        // The presentation's own address is where PLAY and TEARDOWN go (RFC 2326 appendix C.1.1).
        if (const auto sControl = SDPSection::SessionControl(_response.sBody)) {
            _d.sPlayPath = Resolve(*sControl, sControl->startsWith("rtsp://", Qt::CaseInsensitive));
        }

        const auto section = SDPSection::Find(_response.sBody, "video");
        if (!section) return Fail("Unable to retrieve the video stream information (m=video).");
        const auto& items = section->Items();
        // The profile and the payload type are read from items 1 and 2, so fewer than three items
        // cannot be used.
        if (items.size() < 3) {
            return Fail(
                "This device has a compatibility issue.  SDP m=video does not have the correct set of parameters.");
        }
        if (!IsRTPProfile(items[1])) {
            return Fail("The video's transport protocol:" + items[1] + " is not supported.  Only RTP/AVP is supported");
        }

        _d.rtp.iVideoPayloadtype = ParseSDPNumber(items[2]);
        // JPEG has a payload type of its own and needs neither an rtpmap nor an fmtp line.
        if (_d.rtp.iVideoPayloadtype != RTPDescription::kPayloadTypeJPEG) ReadVideoFormat(*section, items[2]);

        // An unsupported encoding has already given its reason; looking for the control address
        // could only replace that text.
        if (_d.bVideoFailed) return;
        if (const auto sControl = section->Control()) {
            _d.sVideoControlURL = Resolve(*sControl, sControl->startsWith("rtsp://", Qt::CaseInsensitive));
        } else if (SDPSection::Count(_response.sBody) == 1) {
            // A lone stream may go without an address of its own: it is set up at the presentation's (RFC 2326
            // appendix C.1.1, RFC 7826 appendix D.1.1).
            _d.sVideoControlURL = _d.sPlayPath;
        } else if (_d.sVideoFailureInformation.isEmpty()) {
            // Reached only without an earlier warning, whose text this one would otherwise
            // overwrite.
            Fail("The video description lacks a control address (a=control).");
        } else {
            _d.bVideoFailed = true;  // for the reason already given
        }
    }

    void ReadVideoFormat(const SDPSection& section, const QString& sFormat) {
        auto map = RTPMap::Find(section, sFormat);
        // An explicit rtpmap line wins over the fixed meaning of the payload type.
        if (!map) map = RTPMap::StaticVideo(_d.rtp.iVideoPayloadtype);
        if (!map) {
            // The SETUP is still tried, and the stream taken for H.264, the encoding that most such cameras send. The
            // sound is not set up.
            _bVideoFormatUnknown = true;
            _d.rtp.sVideoEncodingName = "H264";
            return Warn("The video description lacks video RTP payload format.");
        }

        _d.rtp.sVideoEncodingName = map->sName;
        const QString sUnsupported = "The video encoding " + map->sName +
                                     " is not supported.  Please configure your device to use either H.264 or JPEG "
                                     "video encoding.";
        if (map->sName == "H265") {
            _d.videoEncoding = VideoEncoding::H265;
        } else if (map->sName == "MP4V-ES") {
            _d.videoEncoding = VideoEncoding::MPEG4;
            // MPEG-4 is reported as unsupported but still read to the end, unlike the other
            // foreign encodings, which fail below.
            Warn(sUnsupported);
        } else if (map->sName != "H264") {
            return Fail(sUnsupported);
        }

        const auto sParameters = section.FormatAttribute("fmtp", sFormat);
        if (!sParameters) {
            // Replaces a limit set earlier for the particular server. With an fmtp line that only
            // lacks the parameter sets, the limit becomes 100 instead.
            _d.rtp.iH264InitializationSizeMax = 40;
            return Warn("The video description lacks codec codec-specific parameters.");
        }
        ReadVideoParameters(*sParameters);
    }

    void ReadVideoParameters(const QString& sParameters) {
        const auto value = [&](const char* sName) { return GetSDPParam(sName, sParameters).trimmed(); };

        // MPEG-4 has its own parameters and returns early, so the packetization mode and the
        // parameter sets are not looked for.
        if (_d.videoEncoding == VideoEncoding::MPEG4) {
            _d.Profile_level_id = value("profile-level-id");
            if (!_d.Profile_level_id.isEmpty()) _d.MPEG4ProfileInfo = DescribeMPEG4Profile(_d.Profile_level_id);
            _d.config = value("config");
            return;
        }

        // Assigned only when present, so that a missing parameter leaves the default of the result
        // untouched.
        if (const auto sMode = value("packetization-mode"); !sMode.isEmpty()) _d.packetization_mode = sMode;
        _d.rtp.Sprop_parameter_sets = value("sprop-parameter-sets");
        if (_d.videoEncoding == VideoEncoding::H264) {
            _d.Profile_level_id = value("profile-level-id").toUpper();
            if (!_d.Profile_level_id.isEmpty()) _d.H264ProfileInfo = DescribeH264Profile(_d.Profile_level_id);
        } else {
            _d.rtp.sprop_vps = value("sprop-vps");
            _d.rtp.sprop_sps = value("sprop-sps");
            _d.rtp.sprop_pps = value("sprop-pps");
        }
        // For H.265 the SPS stands for all three sets: if it is missing, the stream is given the
        // longer time even when a VPS or PPS was described.
        const auto& sSets = _d.videoEncoding == VideoEncoding::H264 ? _d.rtp.Sprop_parameter_sets : _d.rtp.sprop_sps;
        if (sSets.isEmpty()) _d.rtp.iH264InitializationSizeMax = 100;
    }

    void ReadAudioPart() {
        const auto section = SDPSection::Find(_response.sBody, "audio");
        // A description without RTP sound is normal and passes without a remark.
        if (!section || !section->Items().join(' ').contains("RTP/AVP", Qt::CaseInsensitive)) return;
        try {
            ReadAudioSection(*section);
            Tell(Status, "Audio:" + _d.AudioEncodingCommonName + ", audio encoding name: " + _d.rtp.AudioEncodingName);
        } catch (const Error& ex) {
            Tell(Log, ex.Message());
        }
    }

    void ReadAudioSection(const SDPSection& section) {
        const auto& items = section.Items();
        if (items.size() < 3) {
            return Tell(
                Status,
                "This device has a compatibility issue.  SDP m=audio does not have the correct set of parameters.");
        }
        if (!IsRTPProfile(items[1])) {
            return Tell(Status, "This device has a compatibility issue.  SDP m=audio Transport is not RTP/AVP.");
        }

        const auto& sFormat = items[2];
        _d.rtp.iAudioPayloadtype = ParseSDPNumber(sFormat);
        auto map = RTPMap::Find(section, sFormat);
        // Payload types 0 and 8 are fixed as G.711, so an rtpmap line can change only their clock
        // rate: "PCMU/16000" gives 16,000 Hz, and no line gives 8,000 Hz.
        if (_d.rtp.iAudioPayloadtype == 0 || _d.rtp.iAudioPayloadtype == 8) {
            map = RTPMap{_d.rtp.iAudioPayloadtype == 0 ? "PCMU" : "PCMA", map ? map->sClockRate : "8000", {}};
        }
        if (!map) return Tell(Status, "Unknown audio format");

        _d.rtp.AudioEncodingName = map->sName;
        const int iClockRate = ParseSDPNumber(map->sClockRate);
        // Checked before the rate is stored, so the formats built below never see a zero, negative
        // or huge one.
        if (iClockRate <= 0 || iClockRate > kAudioClockRateMax) return Tell(Status, "Unknown audio format");
        _d.rtp.ClockRateAudioHZ = iClockRate;

        if (map->sName == "PCMU") return PrepareAudioG711(section, "G.711 PCMU", "G.711 µ-law");
        if (map->sName == "PCMA") return PrepareAudioG711(section, "G.711 PCMA", "G.711 A-law");
        if (map->sName == "MPEG4-GENERIC") return PrepareAudioAAC(section, sFormat, map->sChannels);
        Tell(Status, "Unknown audio format");
    }

    // There is no fallback to the presentation's address as for a lone video. False tells the
    // caller to prepare no format.
    bool ReadAudioControl(const SDPSection& section) {
        const auto sControl = section.Control();
        if (sControl) _d.sAudioControlURL = Resolve(*sControl, sControl->contains("rtsp://", Qt::CaseInsensitive));
        return sControl.has_value();
    }

    /// G.711 is played as the 16-bit mono PCM that it decodes to.
    void PrepareAudioG711(const SDPSection& section, const QString& sName, const QString& sCommonName) {
        // Replaces the short name from the rtpmap line, which has done its work in choosing this
        // branch.
        _d.rtp.AudioEncodingName = sName;
        _d.AudioEncodingCommonName = sCommonName;
        if (!ReadAudioControl(section)) return;
        // One channel of 16 bits makes a block of 2 bytes, so 8,000 samples per second need 16,000
        // bytes.
        _d.Wfx = WaveFormatEx{.FormatTag = WaveFormatEx::WAVE_FORMAT_PCM,
                              .Channels = 1,
                              .SamplesPerSec = _d.rtp.ClockRateAudioHZ,
                              .AvgBytesPerSec = 2 * _d.rtp.ClockRateAudioHZ,
                              .BlockAlign = 2,
                              .BitsPerSample = 16};
        _d.Wfx->ValidateWaveFormat();
    }

    void PrepareAudioAAC(const SDPSection& section, const QString& sFormat, const QString& sChannels) {
        _d.AudioEncodingCommonName = "AAC";
        // An rtpmap line without a channel count means mono, so "MPEG4-GENERIC/16000" gives 1.
        const auto iChannels = sChannels.isEmpty() ? std::int16_t{1} : ParseSDPNumber<std::int16_t>(sChannels);
        if (!ReadAudioControl(section)) {
            _d.sPlayPath = _sStreamAddress;
            return;
        }
        const auto sParameters = section.FormatAttribute("fmtp", sFormat);
        if (!sParameters) return;

        // Collected instead of returning at the first gap, so that each missing parameter gets its
        // own log entry.
        bool bComplete = true;
        const auto required = [&](const char* sName) {
            const auto sValue = GetSDPParam(sName, *sParameters).trimmed();
            if (sValue.isEmpty()) Tell(Log, QString("ProcessData() audio format does not have ") + sName);
            bComplete = bComplete && !sValue.isEmpty();
            return sValue;
        };
        // The comparison is exact, so a missing or differently written mode is reported too and no
        // formats are made.
        if (const auto sMode = GetSDPParam("mode", *sParameters).trimmed(); sMode != "AAC-hbr") {
            Tell(Report, "ProcessData() audio format mode is not AAC-hbr, but: " + sMode);
            bComplete = false;
        }
        const auto sConfig = required("config");
        const auto sProfile = required("profile-level-id");
        auto& format = _d.rtp.auHeaderFormat;
        // The lengths are stored even if another parameter is missing; an absent one leaves the
        // field as it was.
        if (const auto s = required("sizeLength"); !s.isEmpty()) format.sizeLength = ParseSDPNumber(s);
        if (const auto s = required("indexLength"); !s.isEmpty()) format.indexLength = ParseSDPNumber(s);
        // Throws on unusable lengths, in which case no audio format is produced at all.
        ReadAUHeaderFormat(*sParameters);
        if (const auto s = GetSDPParam("bitrate", *sParameters).trimmed(); !s.isEmpty()) _d.bitrate = ParseSDPNumber(s);
        // The configuration is decoded only when nothing is missing, so an empty text does not
        // pass for a valid, empty configuration.
        if (bComplete) MakeAACFormats(iChannels, ParseHex(sConfig), ParseSDPNumber<std::uint16_t>(sProfile));
    }

    /// The optional parameters of RFC 3640 section 4.1, beside sizeLength and indexLength.
    void ReadAUHeaderFormat(const QString& sParameters) {
        const auto number = [&](const char* sName, int iDefault) {
            const auto sValue = GetSDPParam(sName, sParameters).trimmed();
            // Absent and 0 mean the same for the lengths below: the field does not occur in the AU
            // header.
            return sValue.isEmpty() ? iDefault : ParseSDPNumber(sValue);
        };
        auto& format = _d.rtp.auHeaderFormat;
        format.indexDeltaLength = number("indexDeltaLength", 0);
        format.CTSDeltaLength = number("CTSDeltaLength", 0);
        format.DTSDeltaLength = number("DTSDeltaLength", 0);
        format.randomAccessIndication = number("randomAccessIndication", 0) != 0;
        format.streamStateIndication = number("streamStateIndication", 0);
        format.auxiliaryDataSizeLength = number("auxiliaryDataSizeLength", 0);
        format.constantSize = number("constantSize", 0);
        // Has to follow all the assignments, including `sizeLength` and `indexLength`, which the
        // caller has stored before.
        if (!format.IsValid()) throw Error(ErrorKind::InvalidData, "Unusable AU header lengths: " + sParameters);

        // Each access unit of AAC holds 1024 samples unless the description says otherwise.
        _d.rtp.constantDuration = number("constantDuration", _d.rtp.constantDuration);
        if (_d.rtp.constantDuration <= 0) throw Error(ErrorKind::InvalidData, "Unusable constantDuration");
    }

    // Describes the same sound twice, once as HE-AAC with the profile and once as raw AAC. Both
    // start from one common header, and the first takes its copy before the second changes the tag
    // and the size.
    void MakeAACFormats(std::int16_t iChannels, const std::vector<std::uint8_t>& config, std::uint16_t uiProfile) {
        WaveFormatEx wfx{.FormatTag = WaveFormatEx::WAVE_FORMAT_MPEG_HEAAC,
                         .Channels = iChannels,
                         .SamplesPerSec = _d.rtp.ClockRateAudioHZ,
                         .BlockAlign = 1};
        _d.HEAACwf = HEAACWaveFormat{{.wfx = wfx, .wAudioProfileLevelIndication = uiProfile}, config};
        // The size field counts only what follows the basic header, hence the subtraction. It can
        // be set only now, as the total includes the configuration.
        _d.HEAACwf->wfInfo.wfx.Size = static_cast<std::int16_t>(_d.HEAACwf->SizeOf() - WaveFormatEx::SizeOf);

        wfx.FormatTag = WaveFormatEx::WAVE_FORMAT_RAW_AAC1;
        // Here the configuration is all that follows the header: "1408" gives a size of 2. The
        // cast loses nothing, because `ParseHex` limits the length.
        wfx.Size = static_cast<std::int16_t>(config.size());
        wfx.ext = config;
        _d.Wfx = wfx;
    }

    const RTSPResponse& _response;
    const QString _sStreamAddress;
    /// The presentation's address, which "*" stands for, also where the session names another for PLAY.
    QString _sBase;
    MediaDescription _d;
    // Set when neither an rtpmap line nor the static table names the encoding; `Read` then skips
    // the sound.
    bool _bVideoFormatUnknown = false;
};

}  // namespace

MediaDescription MediaDescription::Read(const RTSPResponse& response, const QString& sStreamAddress, bool bMuted) {
    // A new reader for each call, so nothing of an earlier description can carry over.
    return Reader(response, sStreamAddress).Read(bMuted);
}
