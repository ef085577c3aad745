/*
 * Builds a layout from the row and column settings and fills its cells row by row, one camera per
 * cell, until the cells or the cameras run out.
 */
#include "pages/multiview/DefaultLayout.h"

#include "cameras/DeviceDictionary.h"
#include "core/Settings.h"

std::shared_ptr<MultiViewConfiguration> CreateDefaultMVC(const DeviceDictionary& dictDevice) {
    const int iRows = Utility::GetOrSetDefaultSettingValue(Settings::RowCount);
    const int iColumns = Utility::GetOrSetDefaultSettingValue(Settings::ColumnCount);
    const auto isUsable = [](int iCount) { return iCount != 0 && MultiViewConfiguration::IsSaneSide(iCount); };
    const bool bUsable = isUsable(iRows) && isUsable(iColumns);

    const auto mvc = std::make_shared<MultiViewConfiguration>();
    mvc->sName = "My Configuration";
    mvc->iRowCount = bUsable ? iRows : 2;
    mvc->iColumnCount = bUsable ? iColumns : 2;
    // With an unusable size the result is an empty 2 by 2 grid; no cell settings are read for it.
    if (!bUsable) return mvc;

    const int iCells = iRows * iColumns;
    for (int iCell = 0; iCell < std::min(iCells, static_cast<int>(dictDevice.size())); ++iCell) {
        const QUuid gID = Utility::GetOrSetDefaultSettingValue(
            Settings::DefaultLayoutCellKey(iCells, iCell), dictDevice.Values()[static_cast<std::size_t>(iCell)]->gID);
        // A setting may name a camera that is no longer in the list; the cell then stays empty.
        if (const auto ni = dictDevice.Find(gID)) {
            // With 3 columns, cell 4 lands in row 4 / 3 = 1 and column 4 % 3 = 1.
            mvc->SetCell(iCell / iColumns, iCell % iColumns, std::make_shared<StreamInfo>(StreamInfo{.ni = ni}));
        }
    }
    return mvc;
}
