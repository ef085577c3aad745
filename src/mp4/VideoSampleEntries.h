#pragma once

#include "mp4/ConfigurationBoxes.h"
#include "mp4/Descriptors.h"
#include "mp4/SampleEntry.h"

namespace MP4 {

/// The fields of every video entry.
class VisualSampleEntry : public SampleEntry {
public:
    using SampleEntry::SampleEntry;

    /// Throws when the length byte that was read is impossible.
    QString compressorname() const;
    /// Throws, and keeps the old name, for 31 characters or more, or more than 31 bytes.
    void SetCompressorName(const QString& sName);

    std::uint16_t pre_defined1 = 0;
    std::array<std::uint32_t, 3> pre_defined_array{};
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t horizresolution = 0x00480000;  ///< 72 dpi in 16.16 fixed point
    std::uint32_t vertresolution = 0x00480000;
    std::uint16_t frame_count = 1;
    std::uint16_t depth = 0x0018;
    std::int16_t pre_defined2 = -1;

protected:
    /// The entry of a recording's video track.
    VisualSampleEntry(const QString& sType, std::uint16_t uiWidth, std::uint16_t uiHeight);

    void Fields(FieldCoder& code) override;

private:
    std::array<std::uint8_t, 32> _compressorname{};  ///< a length byte, then UTF-8
};

/// The entry of an H.264 track. A bit-rate box may be added as a further child.
class AVCSampleEntry final : public VisualSampleEntry {
public:
    static constexpr char TYPE[] = "avc1";

    AVCSampleEntry() : VisualSampleEntry(TYPE) {}
    AVCSampleEntry(const Bytes& sps, const Bytes& pps, std::uint16_t uiWidth, std::uint16_t uiHeight);

    AVCConfigurationBox* config = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// The entry of an H.265 track. A bit-rate box and others may be added as further children.
class HEVCSampleEntry final : public VisualSampleEntry {
public:
    static constexpr char TYPE[] = "hvc1";

    HEVCSampleEntry() : VisualSampleEntry(TYPE) {}
    HEVCSampleEntry(const Bytes& vps, const Bytes& sps, const Bytes& pps, std::uint16_t uiWidth,
                    std::uint16_t uiHeight);

    HEVCConfigurationBox* config = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// The entry of an MPEG-4 Visual track.
class MP4BOX_MP4VisualSampleEntry final : public VisualSampleEntry {
public:
    static constexpr char TYPE[] = "mp4v";

    MP4BOX_MP4VisualSampleEntry() : VisualSampleEntry(TYPE), esds(&Add<ESDBox>()) {}

    ESDBox* esds;

private:
    void LoadChildren(BoxReader& reader) override { esds = LoadChild<ESDBox>(reader); }
};

/// The bit rates of a stream, in bits a second.
class MP4BOX_MPEG4BitRateBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "btrt";

    MP4BOX_MPEG4BitRateBox() : MP4Box(TYPE) {}

    std::uint32_t bufferSizeDB = 0;
    std::uint32_t maxBitrate = 0;
    std::uint32_t avgBitrate = 0;

private:
    void Fields(FieldCoder& code) override { code(bufferSizeDB, maxBitrate, avgBitrate); }
};

/// Extension descriptors are not supported: creating this box throws.
class MP4BOX_MPEG4ExtensionDescriptorsBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "m4ds";

    MP4BOX_MPEG4ExtensionDescriptorsBox();
};

}  // namespace MP4
