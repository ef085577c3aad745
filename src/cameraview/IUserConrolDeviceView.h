#pragma once

#include <memory>

struct StreamInfo;

/// What a camera view needs of the page that hosts it. The view holds it weakly, and not beyond its unloading.
class IUserConrolDeviceView {
public:
    virtual ~IUserConrolDeviceView() = default;

    /// A view has entered or left full screen. Only a page with several views cares.
    virtual void SetFullScree(bool /*bFullScreen*/) {}
    /// The view has changed its profile, its muted state or its stretch, in `si` and in the camera's record.
    virtual void SaveStreamInfo(std::shared_ptr<StreamInfo> si, int iRow, int iColumn) = 0;
    /// Gives the cell the whole grid, or its share again. `SetFullScree` follows.
    virtual void ShowCellAlone(int /*iRow*/, int /*iColumn*/, bool /*bAlone*/) {}
};
