// The input is a ".mvc" archive. Whatever it holds that passes as a layout must be readable as one.

#include "core/Json.h"
#include "pages/common/layouts/LayoutArchive.h"
#include "pages/common/layouts/MultiViewConfiguration.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray archive(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        for (const auto& [sName, content] : LayoutArchive::ReadLayouts(archive)) {
            try {
                ParseJson(content).get<MultiViewConfiguration>();
            } catch (const Error&) {
                // A layout that does not fit is skipped when it is loaded.
            }
        }
    } catch (const Error&) {
        // Refusing the archive is fine.
    }
    return 0;
}
