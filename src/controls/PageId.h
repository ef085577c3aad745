#pragma once

#include <QMetaEnum>

namespace Pages {
Q_NAMESPACE

/// Every page of the app. Pages name each other only through this, so no page's folder depends on another's.
enum class PageId {
    MainPage,  ///< Parameter: the launch arguments (QString).
    Display,   ///< Parameter: the camera (std::shared_ptr<NVTInfo>).
    SequenceView,
    MultiView,
    MultiViewOptions,  ///< Parameter: none, or the layout's identifier (QUuid).
    MultiViewConfigManagement,
    AddHome,
    DiscoveredDevices,
    DemoDevices,
    AddEditDevice,  ///< Parameter: AddEditParameters.
    Explore,        ///< Parameter: the camera's identifier (QString).
    MediaProfileEditor,
    EditVideoEncoderConfiguration,
    AccessControl,     ///< Parameter: the camera (std::shared_ptr<NVTInfo>).
    DeviceRecordings,  ///< Parameter: the camera's identifier (QString).
    Settings,
    Share,
    ReportDeviceInfo,
    About,  ///< Parameter: AboutData.
    DebuggingLog,

    // Nothing leads to these.
    PlayVideoFile,
    DummyPage,
    ShellPageDebug,
    NavigationPageDorvant,
    BlankPage1,
};
Q_ENUM_NS(PageId)

inline QString ToString(PageId id) {
    return QMetaEnum::fromType<PageId>().valueToKey(static_cast<int>(id));
}

}  // namespace Pages

using Pages::PageId;
