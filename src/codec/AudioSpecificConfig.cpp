#include "codec/AudioSpecificConfig.h"

#include <array>

#include <QString>

#include "codec/BitStream.h"
#include "platform/Error.h"

namespace {

constexpr std::uint32_t kSBR = 5;
constexpr std::uint32_t kPS = 29;
constexpr std::uint32_t kFirstErrorResilient = 17;
constexpr std::uint32_t kBSAC = 22;
constexpr std::uint32_t kEscapedFrequency = 15;
constexpr std::uint32_t kSyncExtension = 0x2B7;
constexpr std::uint32_t kSyncExtensionPS = 0x548;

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

    /// Whether `n` more bits can be read.
    bool Holds(std::size_t n) const { return _bits.iIndex() + n <= _bits.BitCount(); }

    /// What a GASpecificConfig (table 4.1) tells of the channels: those that its program config element places, or 0
    /// when the channel configuration gives them. Reads to its end, so that an extension after it can be found.
    std::uint16_t GeneralAudioChannels(std::uint32_t uiObjectType, std::uint32_t uiChannelConfiguration) {
        u(1);             // frameLengthFlag
        if (u(1)) u(14);  // dependsOnCoreCoder, coreCoderDelay
        const bool bExtension = u(1);
        const std::uint16_t uiChannels = uiChannelConfiguration == 0 ? ProgramChannels() : 0;
        if (uiObjectType == 6 || uiObjectType == 20) u(3);  // layerNr
        if (bExtension) {
            if (uiObjectType == kBSAC) u(5 + 11);  // numOfSubFrame, layer_length
            if (uiObjectType == 17 || uiObjectType == 19 || uiObjectType == 20 || uiObjectType == 23)
                u(3);  // the three resilience flags
            u(1);      // extensionFlag3
        }
        return uiChannels;
    }

private:
    /// The channels that a program config element (table 4.2) places.
    std::uint16_t ProgramChannels() {
        u(4 + 2 + 4);  // element_instance_tag, object_type, sampling_frequency_index
        const std::uint32_t uiFront = u(4), uiSide = u(4), uiBack = u(4), uiLFE = u(2);
        const std::uint32_t uiAssociated = u(3), uiCoupling = u(4);
        for (int i = 0; i < 3; ++i) {
            if (u(1)) u(i == 2 ? 3 : 4);  // the mono, stereo and matrix mixdowns
        }
        std::uint16_t uiChannels = static_cast<std::uint16_t>(uiLFE);
        for (std::uint32_t i = 0; i < uiFront + uiSide + uiBack; ++i) {
            uiChannels += u(1) ? 2 : 1;  // channel pair or single channel element
            u(4);
        }
        u(4 * static_cast<int>(uiLFE + uiAssociated));            // their element tags
        for (std::uint32_t i = 0; i < uiCoupling; ++i) u(1 + 4);  // cc_element_is_ind_sw, its tag
        u(static_cast<int>((8 - _bits.iIndex() % 8) % 8));        // byte_alignment
        for (std::uint32_t i = u(8); i > 0; --i) u(8);            // the comment
        return uiChannels;
    }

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
            if (uiCoreType == kBSAC) reader.u(4);  // extensionChannelConfiguration
        }
        if (channelConfiguration >= kChannels.size() || (channelConfiguration > 0 && !kChannels[channelConfiguration]))
            Refuse("a reserved channel configuration");
        uiChannelCount = kChannels[channelConfiguration];
        bool bPS = audioObjectType == kPS;
        bool bAtTheEnd = false;  // of the core's own configuration
        if (IsGeneralAudio(uiCoreType) && channelConfiguration == 0) {
            uiChannelCount = reader.GeneralAudioChannels(uiCoreType, channelConfiguration);
            bAtTheEnd = true;
        } else if (IsGeneralAudio(uiCoreType)) {
            try {
                reader.GeneralAudioChannels(uiCoreType, channelConfiguration);
                bAtTheEnd = true;
            } catch (const Error&) {
                // The channel configuration has said all that is needed.
            }
        }
        // The replicated band may also be announced behind the core's configuration, where a decoder that does not
        // know it skips it. Whatever stands there, cut short or not, leaves what the core gives as it is.
        if (bAtTheEnd && uiCoreType == audioObjectType && uiCoreType < kFirstErrorResilient) {
            try {
                if (reader.Holds(16) && reader.u(11) == kSyncExtension && reader.ObjectType() == kSBR && reader.u(1)) {
                    const std::uint32_t uiFrequency = reader.Frequency();
                    bPS = reader.Holds(12) && reader.u(11) == kSyncExtensionPS && reader.u(1);
                    samplingFrequency = uiFrequency;
                }
            } catch (const Error&) {
                bPS = false;
            }
        }
        if (uiChannelCount == 0) Refuse("no channels");
        if (bPS && uiChannelCount == 1) uiChannelCount = 2;  // parametric stereo makes two of one
    } catch (const Error& error) {
        if (error.Kind() != ErrorKind::InvalidData) throw;
        throw Error(ErrorKind::InvalidData, "The AudioSpecificConfig cannot be read: " + error.Message(),
                    std::current_exception());
    }
}
