/*
 * Holds the name and size being edited beside the layout they belong to. The page binds to the
 * fields, and a successful load or a new layout makes saving possible.
 */
#pragma once

#include "controls/Page.h"
#include "core/AppInfo.h"
#include "pages/common/layouts/MultiViewConfiguration.h"

/// Names and sizes a layout: the one whose identifier is the parameter, or else a new one.
class MultiViewOptions : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sName MEMBER _sName NOTIFY changed)
    Q_PROPERTY(int iRowCount MEMBER _iRowCount NOTIFY changed)
    Q_PROPERTY(int iColumnCount MEMBER _iColumnCount NOTIFY changed)
    Q_PROPERTY(QStringList listRow READ Counts CONSTANT)
    Q_PROPERTY(QStringList listColumn READ Counts CONSTANT)
    Q_PROPERTY(QString sVersion READ sVersion CONSTANT)
    Q_PROPERTY(bool bCanSave READ bCanSave NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    // Serves both rows and columns, so the largest grid offered is 6 by 6, or 36 cells.
    QStringList Counts() const { return {"1", "2", "3", "4", "5", "6"}; }
    QString sVersion() const { return Utility::GetAppNameVer(); }
    bool bCanSave() const { return _mvc != nullptr; }

    Q_INVOKABLE void abbSave_Click();

private:
    Task<> SaveAsync();

    // Null until loading succeeds, which keeps saving disabled.
    std::shared_ptr<MultiViewConfiguration> _mvc;
    QString _sName;
    // The size offered for a new layout.
    int _iRowCount = 2;
    int _iColumnCount = 2;
};
