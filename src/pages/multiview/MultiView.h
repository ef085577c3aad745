/*
 * The page loads one layout, builds a cell for each of its places, and keeps both for the visit.
 * Choosing a camera goes through the selected cell: the new stream is put into the layout, the
 * view is replaced, and a timer writes the layout shortly afterwards. Views report back through
 * the interface when their stream or full-screen state changes. Separate tasks watch the memory,
 * the restart interval and a recording; they hold the page alive and end when their token is
 * cancelled.
 */
#pragma once

#include "cameraview/IUserConrolDeviceView.h"
#include "pages/common/layouts/MultiViewConfiguration.h"
#include "pages/common/viewing/ViewingPage.h"
#include "pages/multiview/MemoryMonitor.h"
#include "pages/multiview/WallCell.h"

class DeviceDictionary;

/// The camera wall: the layout that was saved last, with a camera view in every cell.
class MultiView : public ViewingPage, public IUserConrolDeviceView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QVariantList cells READ Cells NOTIFY gridBuilt)
    Q_PROPERTY(int iRowCount READ iRowCount NOTIFY gridBuilt)
    Q_PROPERTY(int iColumnCount READ iColumnCount NOTIFY gridBuilt)
    Q_PROPERTY(QStringList listDeviceViewModel READ DeviceNames NOTIFY gridBuilt)
    Q_PROPERTY(WallCell* cellAlone MEMBER _cellAlone NOTIFY changed)
    Q_PROPERTY(bool bDeviceSelecting READ bDeviceSelecting NOTIFY changed)
    Q_PROPERTY(bool bShowVideoInfo MEMBER _bShowVideoInfo NOTIFY changed)
    Q_PROPERTY(bool bRecording MEMBER _bRecording NOTIFY changed)
    Q_PROPERTY(QString sRecordingStatus MEMBER _sRecordingStatus NOTIFY changed)

public:
    MultiView();

    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatingFrom() override;
    void OnNavigatedFrom() override;
    bool OnKeyUp(const QKeyEvent& event) override;

    // Recorded here so that the back button first restores the grid and SelectDevice refuses a new
    // choice.
    void SetFullScree(bool bFullScreen) override { _bSingleDeviceFullScreen = bFullScreen; }
    void SaveStreamInfo(std::shared_ptr<StreamInfo> si, int iRow, int iColumn) override;
    void ShowCellAlone(int iRow, int iColumn, bool bAlone) override;

    /// Row by row.
    QVariantList Cells() const;
    // Zero until a layout is loaded, so the page can bind to it before the grid exists.
    int iRowCount() const { return _mvc ? _mvc->iRowCount : 0; }
    int iColumnCount() const { return _mvc ? _mvc->iColumnCount : 0; }
    QStringList DeviceNames() const;
    bool bDeviceSelecting() const { return _cellSelected != nullptr; }

    /// Opens the choice of a camera for the cell.
    Q_INVOKABLE void SelectDevice(WallCell* cell);
    Q_INVOKABLE void lvDeviceSelect_SelectionChanged(int iIndex);
    // No camera at all: the cell gets an empty stream and a fresh view.
    Q_INVOKABLE void buttonDeleteDevice_Click() { SaveAndReinitializeSelectedWindow(nullptr); }
    Q_INVOKABLE void abbCancel_Click() { Set(_cellSelected, nullptr); }

    Q_INVOKABLE void abbBack_Click();
    Q_INVOKABLE void abbMuteAll_Click();
    Q_INVOKABLE void abbSnapshot_Click();
    Q_INVOKABLE void abbRecord_Click();
    Q_INVOKABLE void abbStopRecording_Click();
    Q_INVOKABLE void abtbVideoInfo_Click();
    Q_INVOKABLE void abbSetting_Click();
    Q_INVOKABLE void abbConfigManagement_Click() { Navigate(PageId::MultiViewConfigManagement); }
    Q_INVOKABLE void abbEmailLog_Click();

signals:
    void gridBuilt();

private:
    Task<> ShowLastLayoutAsync(std::shared_ptr<DeviceDictionary> dictDevice);
    void AddNewView(WallCell& cell);
    void FollowUpCrash();
    void SaveAndReinitializeSelectedWindow(std::shared_ptr<NVTInfo> ni);
    void SaveLayout();
    Task<> SaveLayoutAsync();
    void abbRestoreMultiView_Click();
    void ucv_OnUCPointerEntered(const UserControlDeviceView* entered);

    Task<> WatchDog();
    Task<> MonitorMemoryAsync();
    Task<> RecordingWatchDogAsync(CancelToken stopped);

    // Null until the layout has been read; code that can run earlier has to check it.
    std::shared_ptr<MultiViewConfiguration> _mvc;
    // Owns the cells. Filled once before gridBuilt and not resized afterwards, so the raw pointers
    // to cells below and on the page stay valid.
    MemoryMonitor::Cells _cells;
    std::vector<std::shared_ptr<NVTInfo>> _listDeviceViewModel;
    DecoderType _eDecoderType = DecoderType::Default;
    MemoryMonitor _memoryMonitor;

    // The cell waiting for a camera. Null means that no choice is open.
    WallCell* _cellSelected = nullptr;
    // The cell shown in place of the whole grid, or null for the grid.
    WallCell* _cellAlone = nullptr;
    bool _bSingleDeviceFullScreen = false;
    bool _bShowVideoInfo = false;
    // Active exactly while a change waits to be written, which OnNavigatedFrom uses to decide on a
    // last save.
    QTimer _plannedSave;

    bool _bRecording = false;
    QString _sRecordingStatus;
    // Replaced at the start of a recording, because a cancelled token would end the new task at
    // once.
    CancelToken _recordingStopped;
};
