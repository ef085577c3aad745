#pragma once

// For tests that link kestrove::mp4.

#include "codec/NALUnit.h"
#include "mp4/SampleGroup.h"
#include "mp4/StreamFormat.h"
#include "platform/FileSystem.h"
#include "support/Media.h"
#include "support/MediaJudge.h"
#include "support/Paths.h"

/// An endless stream as the RTP receiver hands it on: 25 pictures a second, of which 50 differ and every tenth is a
/// key frame, and AAC at 16 kHz.
class CodedStream {
public:
    static constexpr int kAudioRate = 16'000;

    struct Options {
        VideoEncoding encoding = VideoEncoding::H264;
        int iSlices = 1;
        int iBFrames = 0;
        int iWidth = 96;
        /// Otherwise they are only in `format`, as if the camera named them only in its description.
        bool bParameterSetsInBand = true;
    };

    CodedStream() : CodedStream(Options{}) {}

    explicit CodedStream(const Options& options)
        : _coded(EncodePictures(options.encoding == VideoEncoding::H264 ? "h264" : "hevc",
                                QString("testsrc2=s=%1x128:r=25:d=2").arg(options.iWidth), options.iSlices,
                                options.iBFrames)) {
        format = {.video = {.encoding = options.encoding}, .iWidth = options.iWidth, .iHeight = 128};
        for (const QByteArray& coded : _coded) AddPicture(coded, options.bParameterSetsInBand);
    }

    /// Gives `format` its AAC track and makes `Sound` work.
    CodedStream& WithAAC() {
        format.audio = {.AudioEncodingCommonName = "AAC",
                        .ClockRateAudioHZ = kAudioRate,
                        .bitrate = 16'000,
                        .HEAACwf = HEAACWaveFormat{.baAudioSpecificConfig = {0x14, 0x08}}};
        const QByteArray adts = RunFfmpeg(QString("-f lavfi -i sine=r=%1:d=1 -c:a aac -f adts -").arg(kAudioRate));
        for (auto rest = BytesOf(adts); !rest.empty();) {
            const std::size_t uiLength = (rest[3] & 3) << 11 | rest[4] << 3 | rest[5] >> 5;
            _sounds.emplace_back(std::vector(rest.begin() + 7, rest.begin() + uiLength));
            rest = rest.subspan(uiLength);
        }
        return *this;
    }

    /// The picture with this number in decoding order, at a time on the 90 kHz clock.
    VideoSample Picture(int iNumber, std::uint64_t ulStreamTime) const {
        auto picture = std::make_shared<SliceDataVideo>(_pictures[iNumber % _pictures.size()]);
        picture->ulStreamTime = ulStreamTime;
        return picture;
    }

    /// The AAC frame with this number.
    Sample Sound(int iNumber) const {
        return std::make_shared<SliceData>(
            SliceData{.ulStreamTime = 1024ULL * iNumber, .queueData = {_sounds[iNumber % _sounds.size()]}});
    }

    /// So many pictures from a number on, with their sound if there is any.
    MP4::Fragment Fragment(int iFirst, int iCount, std::uint32_t uiDuration = 40'000) const {
        MP4::Fragment fragment;
        for (int i = iFirst; i < iFirst + iCount; ++i) {
            const VideoSample picture = Picture(i, 0);
            if (picture->bIDR || fragment.video.empty()) fragment.video.push_back({.uiDeltaTime = uiDuration});
            fragment.video.back().listSamples.push_back({picture, picture->bIDR});
        }
        if (_sounds.empty()) return fragment;
        fragment.audio.push_back({.uiDeltaTime = 1024});
        for (int i = iFirst * 640 / 1024; i < (iFirst + iCount) * 640 / 1024; ++i)
            fragment.audio.back().listSamples.push_back({Sound(i)});
        return fragment;
    }

    /// What `PictureHashes` must give for so many pictures from a number on.
    QStringList Hashes(int iFirst, int iCount) const {
        const QString sPath = TempPath(format.video.encoding == VideoEncoding::H264 ? "coded.h264" : "coded.hevc");
        FileSystem::ReplaceFile(sPath, QByteArrayList(_coded.begin(), _coded.end()).join());
        const QStringList loop = PictureHashes(sPath);
        QStringList hashes;
        for (int i = iFirst; i < iFirst + iCount; ++i) hashes << loop.at(i % loop.size());
        return hashes;
    }

    MP4::StreamFormat format;

private:
    void AddPicture(const QByteArray& coded, bool bParameterSetsInBand) {
        ParameterSets& sets = format.video;
        const std::map<int, std::vector<std::uint8_t>*> setsByType =
            sets.encoding == VideoEncoding::H264
                ? decltype(setsByType){{H264::NAL_SPS, &sets.sPS}, {H264::NAL_PPS, &sets.pPS}}
                : decltype(setsByType){
                      {H265::NAL_VPS, &sets.vPS}, {H265::NAL_SPS, &sets.sPS}, {H265::NAL_PPS, &sets.pPS}};
        SliceDataVideo& picture = _pictures.emplace_back();
        for (const auto unit : SplitNALUnits(BytesOf(coded))) {
            const std::uint8_t byteType = NALType(sets.encoding, unit.front());
            const auto set = setsByType.find(byteType);
            if (set != setsByType.end()) set->second->assign(unit.begin(), unit.end());
            if (set == setsByType.end() || bParameterSetsInBand) picture.queueData.push_back(MakeNALPiece(unit));
            picture.bIDR = picture.bIDR || IsKeyPicture(sets.encoding, byteType);
        }
    }

    std::vector<QByteArray> _coded;
    std::vector<SliceDataVideo> _pictures;
    std::vector<DataPacket> _sounds;
};
