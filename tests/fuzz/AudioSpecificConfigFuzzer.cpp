// The sound configuration of an AAC stream, as a camera's description gives it.

#include <cstdlib>

#include "codec/AudioSpecificConfig.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const AudioSpecificConfig config({data, size});
        if (config.uiChannelCount == 0 || config.samplingFrequency == 0) std::abort();
    } catch (const Error& error) {
        if (error.Kind() != ErrorKind::InvalidData) std::abort();
    }
    return 0;
}
