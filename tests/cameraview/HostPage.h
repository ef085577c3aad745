#pragma once

#include "cameraview/UserControlDeviceView.h"
#include "controls/Page.h"

/// The least host of camera views: a square of them, whose side is the parameter. It notes what they tell it.
class HostPage : public Page, public IUserConrolDeviceView {
    Q_OBJECT
    Q_PROPERTY(int iSide MEMBER iSide NOTIFY viewsChanged)
    Q_PROPERTY(QVariantList views READ Views NOTIFY viewsChanged)
    Q_PROPERTY(int iSelected MEMBER iSelected NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override {
        iSide = event.Parameter<int>();
        for (int i = 0; i < iSide * iSide; ++i) {
            views.push_back(std::make_shared<UserControlDeviceView>(i / iSide, i % iSide));
        }
        emit viewsChanged();
        co_return;
    }
    void OnNavigatedFrom() override {
        for (const auto& view : views) view->UserControlDeviceView_Unloaded();
    }

    void SetFullScree(bool bFullScreen) override { calls << QString("full screen %1").arg(bFullScreen); }
    void ShowCellAlone(int iRow, int iColumn, bool bAlone) override {
        calls << QString("alone %1,%2 %3").arg(iRow).arg(iColumn).arg(bAlone);
    }
    void SaveStreamInfo(std::shared_ptr<StreamInfo> si, int, int) override { saved.push_back(*si); }

    int iSide = 1;
    int iSelected = -1;
    std::vector<std::shared_ptr<UserControlDeviceView>> views;
    QStringList calls;
    std::vector<StreamInfo> saved;

signals:
    void viewsChanged();

private:
    QVariantList Views() const {
        QVariantList list;
        for (const auto& view : views) list << QVariant::fromValue(view.get());
        return list;
    }
};
