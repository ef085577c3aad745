#pragma once

#include "mp4/Descriptors.h"
#include "mp4/SampleEntry.h"

namespace MP4 {

/// The fields of every audio entry.
class AudioSampleEntry : public SampleEntry {
public:
    using SampleEntry::SampleEntry;

    /// Sets the sample rate. One beyond the field's 16 bits is divided down, as ISO/IEC 14496-12 12.2.3 allows.
    void SetSampleRate(std::uint32_t uiHz);

    std::array<std::int32_t, 2> areserved{};
    std::uint16_t channelcount = 2;
    std::uint16_t samplesize = 16;
    std::uint16_t pre_defined = 0;
    std::uint32_t samplerate = 8000u << 16;  ///< 16.16 fixed point

protected:
    void Fields(FieldCoder& code) override;
};

/// The entry of an MPEG-4 audio track.
class AudioSampleEntryAAC final : public AudioSampleEntry {
public:
    static constexpr char TYPE[] = "mp4a";

    AudioSampleEntryAAC() : AudioSampleEntry(TYPE) {}
    /// Its channels and sample rate are those of the configuration; G.711 is one channel at 8000 Hz. Throws for "AAC"
    /// without a configuration, or with one that cannot be read.
    AudioSampleEntryAAC(const QString& sCommonName, int iBitrate, const std::optional<Bytes>& audioSpecificConfig);

    ESDBox* esds = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

}  // namespace MP4
