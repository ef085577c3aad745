#pragma once

// What the tests of the camera wall and its layouts share.

#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "support/Playback.h"

/// Stores a layout that shows the cameras row by row, as the one to open next, and keeps the wall in its window.
inline std::shared_ptr<MultiViewConfiguration> StoreLayout(int iRows, int iColumns,
                                                           const DeviceDictionary::Records& cameras = {}) {
    Utility::SetSettingValue(Settings::sInitialFullScreenKey, false);
    const auto mvc = std::make_shared<MultiViewConfiguration>();
    mvc->sName = "Yard";
    mvc->iRowCount = iRows;
    mvc->iColumnCount = iColumns;
    for (int iCell = 0; const auto& camera : cameras) {
        mvc->SetCell(iCell / iColumns, iCell % iColumns, std::make_shared<StreamInfo>(StreamInfo{.ni = camera}));
        ++iCell;
    }
    Await(LayoutFiles::SaveMVCAsync(mvc));
    return mvc;
}

inline std::shared_ptr<MultiViewConfiguration> LastLayout() {
    return Await(LayoutFiles::RetrieveMultiViewConfigurationAsync(
        Utility::GetOrSetDefaultSettingValue(Settings::sLastMultiViewConfigurationKey)));
}

/// Waits until the cell, such as "0,1", shows that colour.
[[nodiscard]] inline bool CellShows(Driver& app, const QString& sCell, const QString& sColor) {
    return WaitFor([&] { return ColorName(app.ColorAt(app.Find("cell" + sCell))) == sColor; });
}

/// Wakes the bars and clicks a command.
inline void WallCommand(Driver& app, const QString& sName) {
    app.MoveTo({200, 200});
    app.MoveTo({210, 210});
    app.Click(sName);
}
