#pragma once

#include "mp4/MP4Box.h"

namespace MP4 {

/// An MPEG-4 descriptor (ISO/IEC 14496-1): a tag, a size in groups of seven bits, and a body.
class BaseDescriptor {
public:
    explicit BaseDescriptor(std::uint8_t byteTag) : tag(byteTag) {}
    virtual ~BaseDescriptor() = default;

    /// The whole descriptor.
    Bytes OutputData() const;

    std::uint8_t tag;

private:
    virtual void PopulateData(Bytes& listData) const = 0;
};

/// What a decoder needs before its first sample; for AAC, the AudioSpecificConfig.
class DecoderSpecificInfo final : public BaseDescriptor {
public:
    static constexpr std::uint8_t DecSpecificInfoTag = 0x05;

    DecoderSpecificInfo() : BaseDescriptor(DecSpecificInfoTag) {}

    void AddData(std::span<const std::uint8_t> bytes) { AppendBytes(listDecoderSpecificInfoData, bytes); }

    Bytes listDecoderSpecificInfoData;

private:
    void PopulateData(Bytes& listData) const override { AppendBytes(listData, listDecoderSpecificInfoData); }
};

/// Refers to one of the profiles and levels that a presentation lists.
class ProfileLevelIndicationIndexDescriptor final : public BaseDescriptor {
public:
    static constexpr std::uint8_t profileLevelIndicationIndexDescrTag = 0x14;

    ProfileLevelIndicationIndexDescriptor() : BaseDescriptor(profileLevelIndicationIndexDescrTag) {}

    std::uint8_t profileLevelIndicationIndex = 0;

private:
    void PopulateData(Bytes& listData) const override { listData.push_back(profileLevelIndicationIndex); }
};

/// The configuration of the synchronisation layer.
class SLConfigDescriptor final : public BaseDescriptor {
public:
    static constexpr std::uint8_t SLConfigDescrTag = 0x06;

    SLConfigDescriptor() : BaseDescriptor(SLConfigDescrTag) {}

    std::uint8_t predefined = 2;  ///< the set that MP4 files use

private:
    void PopulateData(Bytes& listData) const override { listData.push_back(predefined); }
};

/// The codec of a stream and what it asks of a decoder.
class DecoderConfigDescriptor final : public BaseDescriptor {
public:
    static constexpr std::uint8_t DecoderConfigDescrTag = 0x04;

    DecoderConfigDescriptor() : BaseDescriptor(DecoderConfigDescrTag) {}

    std::uint8_t objectTypeIndication = 0;
    std::uint8_t streamType = 0;
    bool upStream = false;
    std::uint32_t bufferSizeDB = 0;
    std::uint32_t maxBitrate = 0;
    std::uint32_t avgBitrate = 0;
    std::vector<DecoderSpecificInfo> listDecoderSpecificInfo;
    std::vector<ProfileLevelIndicationIndexDescriptor> listprofileLevelIndicationIndexDescr;

private:
    void PopulateData(Bytes& listData) const override;
};

/// Describes one elementary stream.
class ES_Descriptor final : public BaseDescriptor {
public:
    static constexpr std::uint8_t ES_DescrTag = 0x03;

    ES_Descriptor() : BaseDescriptor(ES_DescrTag) {}

    std::uint16_t ES_ID = 0;
    bool streamDependenceFlag = false;
    bool URL_Flag = false;
    bool OCRstreamFlag = false;
    std::uint8_t streamPriority = 0;
    std::uint16_t dependsOn_ES_ID = 0;
    QString URLstring;
    std::uint16_t OCR_ES_Id = 0;
    DecoderConfigDescriptor decConfigDescr;
    SLConfigDescriptor slConfigDescr;

private:
    void PopulateData(Bytes& listData) const override;
};

/// Holds an elementary stream descriptor. One that was read is not interpreted and is written back as it came.
class ESDBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "esds";

    ESDBox() : MP4BoxFull(TYPE) {}

    ES_Descriptor esDescriptor;
    bool bLoaded = false;
    Bytes listLoadedData;

private:
    void Fields(FieldCoder& code) override;
};

}  // namespace MP4
