#pragma once

#include "mp4/Descriptors.h"
#include "mp4/SampleEntry.h"

namespace MP4 {

/// The fields of every audio entry. They keep these values whatever the stream: players take the real ones from the
/// AudioSpecificConfig.
class AudioSampleEntry : public SampleEntry {
public:
    using SampleEntry::SampleEntry;

    std::array<std::int32_t, 2> areserved{};
    std::uint16_t channelcount = 2;
    std::uint16_t samplesize = 0;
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
    /// Throws for "AAC" without a configuration.
    AudioSampleEntryAAC(const QString& sCommonName, int iBitrate, const std::optional<Bytes>& audioSpecificConfig);

    ESDBox* esds = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

}  // namespace MP4
