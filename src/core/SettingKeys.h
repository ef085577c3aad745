#pragma once

#include "core/SettingTypes.h"

/// Every setting, with its type and default. The keys, misspelt or not, are stored data.
namespace Settings {

inline constexpr int POSITIVE_EXPERIENCE_THRESHOLD_DEFAULT = 24;
inline constexpr TileSize eTileSizeDefault = TileSize::Normal;

// Start-up and life cycle

/// Whether the last run ended in an orderly way.
inline constexpr Setting<bool> NORMAL_EXIT_KEY{"NORMAL_EXIT_KEY", [] { return true; }};
/// Whether the multi-view page is showing.
inline constexpr Setting<bool> LAST_PAGE_MULTIVIEW{"LAST_PAGE_MULTIVIEW", [] { return false; }};
/// Whether the last run ended abnormally while the multi-view page was showing.
inline constexpr Setting<bool> CRASH_KEY{"CRASH_KEY", [] { return false; }};
inline constexpr Setting<bool> sStartWithMultiViewKey{"bStartWithMultiView", [] { return false; }};
/// Whether the tile-update task could be registered.
inline constexpr Setting<bool> sBackgroundTaskAllowedKey{"bBackgroundTaskAllowed", [] { return false; }};
inline constexpr Setting<bool> sRestartRequiredKey{"sRestartRequiredKey", [] { return false; }};
inline constexpr Setting<bool> AUTO_START_KEY{"AUTO_START_KEY", [] { return false; }};
/// The camera that opens at start; empty for none.
inline constexpr Setting<QString> sStartDeviceGUIKey{"StartDeviceUID", [] { return QString(""); }};
/// Whether, and after how many minutes, the app restarts while the multi-view page shows.
inline constexpr Setting<bool> sStartAppWithInterval{"bStartAppWithInterval", [] { return false; }};
inline constexpr Setting<int> sRestartAppIntervalMin{"iRestartAppIntervalMin", [] { return 60; }};
/// The display language; empty for the system's.
inline constexpr Setting<QString> sLanguageCodeKey{"sLanguageCodeKey", [] { return QString(""); }};

// Main page and tiles

inline constexpr Setting<bool> SHOW_MENU_KEY{"SHOW_MENU_KEY", [] { return true; }};
inline constexpr Setting<TileSize> sTileSizeKey{"TileSize", [] { return eTileSizeDefault; }};
inline constexpr Setting<bool> SHOW_TILE_CAPTION{"SHOW_TILE_CAPTION", [] { return true; }};
/// The camera behind the app's own tile; empty for none.
inline constexpr Setting<QString> sPinnedDeviceGUIDKey{"PinnedDeviceUID", [] { return QString(""); }};
/// Seconds between two tiles' refreshes, by the kind of connection; 0 switches the refresh off, and a number below it
/// means nothing.
inline constexpr bool IsTileUpdateInterval(const int& iSeconds) {
    return iSeconds >= 0;
}
inline constexpr Setting<int> WiFiTileUpdateInterval{"WiFiTileUpdateInterval", [] { return 2; }, IsTileUpdateInterval};
inline constexpr Setting<int> CellularTileUpdateInterval{"CellularTileUpdateInterval", [] { return 2; },
                                                         IsTileUpdateInterval};
inline constexpr Setting<bool> bWiFiStartScreenTileUpdate{"bWiFiStartScreenTileUpdate", [] { return true; }};
inline constexpr Setting<bool> bCellularStartScreenTileUpdate{"bCellularStartScreenTileUpdate", [] { return true; }};
inline constexpr Setting<QString> TileUpdateLog{"TileUpdateLog", [] { return QString(""); }};
/// The cameras whose credentials were refused too often: a JSON object of camera ids, each with the hash of the
/// refused account and the text that says so. Never the password.
inline constexpr Setting<QString> sRefusedLogInsKey{"RefusedLogIns", [] { return QString("{}"); }};

// Viewing pages

inline constexpr Setting<bool> bAudioForMultiview{"bAudioForMultiview", [] { return false; }};
inline constexpr Setting<QString> sLastMultiViewConfigurationKey{"LastMultiViewConfiguration",
                                                                 [] { return QString(""); }};
/// Size of the default multi-view layout.
inline constexpr Setting<int> RowCount{"RowCount", [] { return 2; }};
inline constexpr Setting<int> ColumnCount{"ColumnCount", [] { return 2; }};
/// The decoder of the multi-view page.
inline constexpr Setting<DecoderType> sDecoderTypeKey{"DecoderType", [] { return DecoderType::Default; }};
/// Whether the single-camera page decodes in software.
inline constexpr Setting<bool> USE_OPEN_SOURCE_DECODER_KEY{"USE_OPEN_SOURCE_DECODER_KEY", [] { return false; }};
inline constexpr Setting<bool> DISABLE_PTZ_GESTURE_KEY{"sDisablePTZGestureKey", [] { return false; }};
/// Whether the single-camera and sequence pages open in full screen.
inline constexpr Setting<bool> sInitialFullScreenSingleViewKey{"sInitialFullScreenSingleViewKey", [] { return true; }};
/// Whether the multi-view page opens in full screen.
inline constexpr Setting<bool> sInitialFullScreenKey{"sInitialFullScreenKey", [] { return true; }};
/// Seconds per camera.
inline constexpr Setting<int> SEQUENCE_VIEW_INTERVAL{"SEQUENCE_VIEW_INTERVAL", [] { return 10; }};
inline constexpr Setting<bool> HAS_SHOWN_HEVC_WARNING_KEY{"HAS_SHOWN_HEVC_WARNING_KEY", [] { return false; }};

// Recording

/// The media folder that the user chose; empty for none.
inline constexpr Setting<QString> sMediaStorageFolderTokenKey{"MediaStorageFolderToken", [] { return QString(""); }};
inline constexpr Setting<bool> ENABLE_AUDIO_IN_RECORDING_KEY{"ENABLE_AUDIO_IN_RECORDING_KEY", [] { return true; }};
inline constexpr Setting<int> sRecordingMaxLengthMinKey{"sRecordingMaxLengthMinKey", [] { return 15; }};
/// Zero keeps recordings for ever.
inline constexpr Setting<int> sVideoFileRetentionTimeKey{"sVideoFileRetentionTimeKey", [] { return 0; }};
inline constexpr Setting<bool> REMOVE_INTERMEDIATE_RECORDING_FILES{"REMOVE_INTERMEDIATE_RECORDING_FILES",
                                                                   [] { return false; }};
/// Whether a recording is running.
inline constexpr Setting<bool> sRecordingKey{"sRecordingKey", [] { return false; }};

// Reports, reviews and announcements

inline constexpr Setting<bool> NO_DEMO_WARNED{"NO_DEMO_WARNED", [] { return false; }};
/// The answer to the request to report camera models, and when it was put off.
inline constexpr Setting<ActionState> sReportDeviceInfoStatusKey{"sReportDeviceInfoStatusKey",
                                                                 [] { return ActionState::Pending; }};
inline constexpr Setting<QDateTime> sReportDeviceInfoLastCheckTimeKey{"sReportDeviceInfoLastCheckTimeKey",
                                                                      [] { return QDateTime::currentDateTime(); }};
inline constexpr Setting<int> POSITIVE_EXPERIENCE_COUNT_KEY{"PositiveExperienceCount", [] { return 0; }};
/// The count above which a review may be asked for.
inline constexpr Setting<int> sPositiveExperienceThresholdKey{"PositiveExperienceThreshold",
                                                              [] { return POSITIVE_EXPERIENCE_THRESHOLD_DEFAULT; }};
/// The count from which the share page offers its review button.
inline constexpr Setting<int> AdDisplayPositiveExperienceThreshold{"AdDisplayPositiveExperienceThreshold",
                                                                   [] { return 5; }};
/// When a review was last asked for, in seconds since 1970.
inline constexpr Setting<qint64> LAST_REQUEST_TIME_KEY{"LAST_REQUEST_TIME_KEY",
                                                       [] { return QDateTime::currentSecsSinceEpoch(); }};
inline constexpr Setting<bool> IsReviewed{"IsReviewed", [] { return false; }};
inline constexpr Setting<bool> CurrentPositiveExperience{"CurrentPositiveExperience", [] { return false; }};
inline constexpr Setting<DateTimeOffset> LastAnnouncementCheckTime{
    "LastAnnouncementCheckTime", [] { return DateTimeOffset{QDateTime::currentDateTime().addDays(-30)}; }};
inline constexpr Setting<int> sLastAnnouncementRecordIDKey{"LastAnnouncementRecordID", [] { return 0; }};
/// The last announcement seen. Absent until there is one.
inline constexpr Setting<QString> sAnnouncementKey{"Announcement", [] { return QString(); }};
/// How many error reports failed since the last one that arrived, and the last of them.
inline constexpr Setting<quint32> FailedReportCount{"LogMessageJason() Exception count", [] { return 0U; }};
inline constexpr Setting<QString> LastUnsentReport{"LogMessageJson() last unsent message",
                                                   [] { return QString("N/A"); }};
/// Key of enciphered camera lists and password for the maker's server. Never log it.
inline constexpr Setting<QString> Passphrase{"Passphrase", [] { return QString("quilmerta"); }};

// Outside addresses. Empty means no request, no wait and no failure; a command that needs one says that it is not set

/// Base address of the maker's web server. Use `Utility::GetServerURL`.
inline constexpr Setting<QString> ServerAddress{"ServerAddress", [] { return QString(""); }};
inline constexpr Setting<QString> SupportEmailAddress{"SupportEmailAddress", [] { return QString(""); }};
/// A service that answers with the caller's public address as plain text.
inline constexpr Setting<QString> PublicIPServiceAddress{"PublicIPServiceAddress", [] { return QString(""); }};
inline constexpr Setting<QString> ProductPageAddress{"ProductPageAddress", [] { return QString(""); }};
inline constexpr Setting<QString> HelpPageAddress{"HelpPageAddress", [] { return QString(""); }};
inline constexpr Setting<QString> ReviewPageAddress{"ReviewPageAddress", [] { return QString(""); }};
inline constexpr Setting<QString> PrivacyPageAddress{"PrivacyPageAddress", [] { return QString(""); }};

// Keys made of parts

/// The camera (a `QUuid`) in cell `iCell`, from 0, of the default multi-view layout of `iCells` cells.
inline QString DefaultLayoutCellKey(int iCells, int iCell) {
    return QString::number(iCells) + '-' + QString::number(iCell);
}

/// The streaming address (a text) found for a camera, a media profile and a transport.
inline QString StreamingURLKey(const QString& sCameraID, const QString& sProfileToken, const QString& sTransport) {
    return sCameraID + '_' + sProfileToken + '_' + sTransport + "_streaming_url";
}

}  // namespace Settings
