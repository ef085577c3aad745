/*
 * Tests an AudioSpecificConfig by constructing the codec's own type from it, and turns a thrown
 * Error into its message.
 */
#include "mp4/StreamFormat.h"

#include "codec/AudioSpecificConfig.h"
#include "platform/Error.h"

namespace MP4 {

QString AudioFormat::AudioSpecificConfigFault() const {
    const auto config = AudioSpecificConfig();
    if (!config) return {};
    try {
        ::AudioSpecificConfig{*config};
        return {};
    } catch (const Error& error) {
        return error.Message();
    }
}

}  // namespace MP4
