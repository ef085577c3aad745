// The input is an address that a device reported, a line break, and the address under which the user reaches it.

#include "cameras/device/ReportedUrl.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sInput = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto iBreak = sInput.indexOf('\n');
    try {
        const ReportedUrl url(sInput.left(iBreak), iBreak < 0 ? QString() : sInput.mid(iBreak + 1));
        url.Port();
        for (const QString& sMoved : {url.WithCameraHost(), url.WithCameraHostAndPort(), url.WithCameraAuthority()}) {
            ReportedUrl::PortOf(QUrl(sMoved));
        }
    } catch (const Error&) {
        // Either address may be unreadable.
    }
    return 0;
}
