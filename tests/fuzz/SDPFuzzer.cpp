// The answer to DESCRIBE: the headers up to the first empty line, if there is one, and the body.

#include "platform/Error.h"
#include "streaming/rtsp/MediaDescription.h"
#include "streaming/rtsp/RTSPResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sText = QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    const auto iEnd = sText.indexOf("\r\n\r\n");
    const RTSPResponse response{.iStatus = 200,
                                .sHead = iEnd < 0 ? QString() : sText.first(iEnd + 4),
                                .sBody = iEnd < 0 ? sText : sText.sliced(iEnd + 4)};
    try {
        const auto description = MediaDescription::Read(response, "rtsp://camera/live", false);
        if (description.Wfx && description.Wfx->SamplesPerSec <= 0) std::abort();
        if (!description.sPlayPath.contains("://")) std::abort();
    } catch (const Error& ex) {
        if (ex.Kind() != ErrorKind::InvalidData) throw;
    }
    return 0;
}
