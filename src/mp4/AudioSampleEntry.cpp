#include "mp4/AudioSampleEntry.h"

#include "codec/AudioSpecificConfig.h"
#include "core/Log.h"

namespace MP4 {

void AudioSampleEntry::Fields(FieldCoder& code) {
    SampleEntry::Fields(code);
    code(areserved, channelcount, samplesize, pre_defined);
    code.Reserved(2);
    code(samplerate);
}

void AudioSampleEntry::SetSampleRate(std::uint32_t uiHz) {
    while (uiHz > 0xFFFF) uiHz /= 2;
    samplerate = uiHz << 16;
}

AudioSampleEntryAAC::AudioSampleEntryAAC(const QString& sCommonName, int iBitrate,
                                         const std::optional<Bytes>& audioSpecificConfig)
    : AudioSampleEntry(TYPE), esds(&Add<ESDBox>()) {
    data_reference_index = 1;

    DecoderConfigDescriptor& config = esds->esDescriptor.decConfigDescr;
    config.objectTypeIndication = 0x40;  // ISO/IEC 14496-3
    config.streamType = 5;               // audio
    config.bufferSizeDB = 6144;
    config.maxBitrate = 128'000;

    if (sCommonName == "AAC") {
        PCLUtility::AddLog("boxMP4AudioSampleEntry for AAC audio");
        if (!audioSpecificConfig)
            throw Error(ErrorKind::InvalidArgument, "An AAC sample entry needs an AudioSpecificConfig.");
        const AudioSpecificConfig sound(*audioSpecificConfig);
        channelcount = sound.uiChannelCount;
        SetSampleRate(sound.samplingFrequency);
        config.avgBitrate = static_cast<std::uint32_t>(iBitrate);
        config.listDecoderSpecificInfo.emplace_back().AddData(*audioSpecificConfig);
    } else if (sCommonName == u"G.711 µ-law" || sCommonName == u"G.711 A-law") {
        channelcount = 1;
        SetSampleRate(8000);
        config.avgBitrate = 64'000;
        config.listDecoderSpecificInfo.emplace_back().AddData(Bytes{0x05, 0x88});
    }
}

void AudioSampleEntryAAC::LoadChildren(BoxReader& reader) {
    esds = reader.Remaining() > 0 ? LoadChild<ESDBox>(reader) : nullptr;
}

}  // namespace MP4
