#pragma once

#include "cameraview/UserControlDeviceView.h"

/// A place in the wall's grid. Its view can be replaced without the grid being built again.
class WallCell : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the wall")
    Q_PROPERTY(int iRow MEMBER iRow CONSTANT)
    Q_PROPERTY(int iColumn MEMBER iColumn CONSTANT)
    Q_PROPERTY(UserControlDeviceView* view READ View NOTIFY changed)

public:
    WallCell(int iCellRow, int iCellColumn) : iRow(iCellRow), iColumn(iCellColumn) {}

    UserControlDeviceView* View() const { return _view.get(); }
    /// The earlier view is unloaded.
    void SetView(std::shared_ptr<UserControlDeviceView> view) {
        const auto earlier = std::exchange(_view, std::move(view));
        if (earlier) earlier->UserControlDeviceView_Unloaded();
        emit changed();
    }

    const int iRow;
    const int iColumn;

private:
    std::shared_ptr<UserControlDeviceView> _view;
};
