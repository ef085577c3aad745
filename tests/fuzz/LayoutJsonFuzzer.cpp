// The input is a stored layout. What can be read must be stored and read back the same.

#include <cstdlib>

#include "core/Json.h"
#include "pages/common/layouts/MultiViewConfiguration.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MultiViewConfiguration mvc;
    try {
        mvc = ParseJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
                  .get<MultiViewConfiguration>();
    } catch (const Error&) {
        return 0;
    }
    const Json stored = mvc;
    const auto again = ParseJson(ToJsonBytes(stored)).get<MultiViewConfiguration>();
    if (Json(again) != stored) std::abort();
    for (int iRow = 0; iRow < again.iRowCount; ++iRow) {
        for (int iColumn = 0; iColumn < again.iColumnCount; ++iColumn) again.Cell(iRow, iColumn);
    }
    return 0;
}
