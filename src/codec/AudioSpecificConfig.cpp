#include "codec/AudioSpecificConfig.h"

#include <array>

#include <QString>

#include "codec/BitStream.h"
#include "platform/Error.h"

namespace {

constexpr std::uint32_t kSBR = 5;
constexpr std::uint32_t kPS = 29;
constexpr std::uint32_t kEscapedFrequency = 15;

/// Table 1.18; the indices 13 and 14 are reserved.
constexpr std::array<std::uint32_t, 13> kFrequencies{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                     22050, 16000, 12000, 11025, 8000,  7350};

/// Channels of each channel configuration (table 1.19 and its later additions); 0: reserved.
constexpr std::array<std::uint16_t, 15> kChannels{0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8};

[[noreturn]] void Refuse(const char* sWhat) {
    throw Error(ErrorKind::InvalidData, QString("it has %1.").arg(sWhat));
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bits(bytes) {}

    std::uint32_t u(int n) { return static_cast<std::uint32_t>(_bits.u(n)); }

    std::uint32_t ObjectType() {
        const std::uint32_t uiType = u(5);
        return uiType == 31 ? 32 + u(6) : uiType;
    }

    std::uint32_t Frequency() {
        const std::uint32_t uiIndex = u(4);
        if (uiIndex >= kFrequencies.size() && uiIndex != kEscapedFrequency)
            Refuse("a reserved sampling frequency index");
        const std::uint32_t uiFrequency = uiIndex == kEscapedFrequency ? u(24) : kFrequencies[uiIndex];
        if (uiFrequency == 0) Refuse("no sampling frequency");
        return uiFrequency;
    }

    /// The channels that a program config element (table 4.2) places, after the GASpecificConfig fields before it.
    /// The layerNr of the scalable types comes after the element, so it is not read.
    std::uint16_t ProgramChannels() {
        u(1);             // frameLengthFlag
        if (u(1)) u(14);  // dependsOnCoreCoder, coreCoderDelay
        u(1);             // extensionFlag
        u(4 + 2 + 4);     // element_instance_tag, object_type, sampling_frequency_index
        const std::uint32_t uiFront = u(4), uiSide = u(4), uiBack = u(4), uiLFE = u(2);
        u(3 + 4);  // num_assoc_data_elements, num_valid_cc_elements
        for (int i = 0; i < 3; ++i) {
            if (u(1)) u(i == 2 ? 3 : 4);  // the mono, stereo and matrix mixdowns
        }
        std::uint16_t uiChannels = uiLFE;
        for (std::uint32_t i = 0; i < uiFront + uiSide + uiBack; ++i) {
            uiChannels += u(1) ? 2 : 1;  // channel pair or single channel element
            u(4);
        }
        return uiChannels;
    }

private:
    BitStream _bits;
};

/// The object types whose configuration is a GASpecificConfig.
bool IsGeneralAudio(std::uint32_t uiType) {
    return (uiType >= 1 && uiType <= 4) || uiType == 6 || uiType == 7 || (uiType >= 17 && uiType <= 23 && uiType != 18);
}

}  // namespace

AudioSpecificConfig::AudioSpecificConfig(std::span<const std::uint8_t> bytes) {
    try {
        Reader reader(bytes);
        audioObjectType = reader.ObjectType();
        samplingFrequency = reader.Frequency();
        channelConfiguration = reader.u(4);
        std::uint32_t uiCoreType = audioObjectType;
        if (audioObjectType == kSBR || audioObjectType == kPS) {
            samplingFrequency = reader.Frequency();
            uiCoreType = reader.ObjectType();
        }
        if (channelConfiguration >= kChannels.size() || (channelConfiguration > 0 && !kChannels[channelConfiguration]))
            Refuse("a reserved channel configuration");
        uiChannelCount = channelConfiguration > 0     ? kChannels[channelConfiguration]
                         : IsGeneralAudio(uiCoreType) ? reader.ProgramChannels()
                                                      : 0;
        if (uiChannelCount == 0) Refuse("no channels");
        if (audioObjectType == kPS && uiChannelCount == 1) uiChannelCount = 2;  // parametric stereo makes two of one
    } catch (const Error& error) {
        if (error.Kind() != ErrorKind::InvalidData) throw;
        throw Error(ErrorKind::InvalidData, "The AudioSpecificConfig cannot be read: " + error.Message(),
                    std::current_exception());
    }
}
