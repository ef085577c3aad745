// The body of the answer to DESCRIBE.

#include "platform/Error.h"
#include "streaming/rtsp/MediaDescription.h"
#include "streaming/rtsp/RTSPResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RTSPResponse response{.sBody = QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)))};
    try {
        const auto description = MediaDescription::Read(response, "rtsp://camera/live", false);
        if (description.Wfx && description.Wfx->SamplesPerSec <= 0) std::abort();
    } catch (const Error& ex) {
        if (ex.Kind() != ErrorKind::InvalidData) throw;
    }
    return 0;
}
