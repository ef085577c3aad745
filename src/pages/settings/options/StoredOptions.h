#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"
#include "core/Settings.h"

/// The options that are nothing but a setting. Each property reads its key every time and writes it at once.
class StoredOptions : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")

// moc expands this, so that an option is one line.
#define STORED_OPTION(Type, name, setting)                                                \
    Q_PROPERTY(Type name READ name WRITE Set_##name NOTIFY changed)                       \
    Type name() const { return Utility::GetOrSetDefaultSettingValue(Settings::setting); } \
    void Set_##name(Type value) { Store(Settings::setting, value); }
// A number that has no meaning to its readers is refused as text that is no number is, and the box shows the stored
// one again.
#define STORED_NUMBER(name, setting)                                                     \
    Q_PROPERTY(int name READ name WRITE Set_##name NOTIFY changed)                       \
    int name() const { return Utility::GetOrSetDefaultSettingValue(Settings::setting); } \
    void Set_##name(int value) {                                                         \
        if (Settings::setting.Usable(value)) return Store(Settings::setting, value);     \
        emit changed();                                                                  \
    }

    STORED_OPTION(int, iSelectedRecordingMaxLengthMin, sRecordingMaxLengthMinKey)
    STORED_OPTION(int, iSelectedVideoFileRetentionTime, sVideoFileRetentionTimeKey)
    STORED_OPTION(bool, bEnableAudioInRecording, ENABLE_AUDIO_IN_RECORDING_KEY)
    STORED_OPTION(bool, bRemoveIntermediateRecordingFiles, REMOVE_INTERMEDIATE_RECORDING_FILES)
    STORED_OPTION(bool, bShowTileCaption, SHOW_TILE_CAPTION)
    STORED_OPTION(bool, bStartWithMultiView, sStartWithMultiViewKey)
    STORED_OPTION(bool, bRestartAppWithInterval, sStartAppWithInterval)
    STORED_OPTION(int, iRestartAppIntervalMin, sRestartAppIntervalMin)
    STORED_NUMBER(iWiFiTileUpdateInterval, WiFiTileUpdateInterval)
    STORED_NUMBER(iCellularTileUpdateInterval, CellularTileUpdateInterval)
    STORED_OPTION(bool, bWiFiStartScreenTileUpdate, bWiFiStartScreenTileUpdate)
    STORED_OPTION(bool, bCellularStartScreenTileUpdate, bCellularStartScreenTileUpdate)
#undef STORED_OPTION
#undef STORED_NUMBER

    /// A position in `listTileSize`.
    Q_PROPERTY(int tileSize READ GetTileSize WRITE SetTileSize NOTIFY changed)
    Q_PROPERTY(QString sBackgroundTaskPermission READ BackgroundTaskPermission NOTIFY changed)
    Q_PROPERTY(QStringList listTileSize READ TileSizes CONSTANT)
    Q_PROPERTY(QStringList listRecordingMaxLengthMin READ RecordingLengths CONSTANT)
    Q_PROPERTY(QStringList listRecordinFileRetentionTimeDay READ RetentionTimes CONSTANT)
    /// Why the latest entry in a tile interval box was refused, in words that say what the box takes; empty once an
    /// entry is taken.
    Q_PROPERTY(QString sWiFiTileIntervalRefusal MEMBER _sWiFiTileIntervalRefusal NOTIFY changed)
    Q_PROPERTY(QString sCellularTileIntervalRefusal MEMBER _sCellularTileIntervalRefusal NOTIFY changed)

public:
    /// The longest tile interval, in seconds: a day.
    static constexpr int kMaxTileInterval = 24 * 60 * 60;

    /// The 32-bit whole number that was typed, or else `iCurrent`.
    Q_INVOKABLE int WholeNumberOr(const QString& sText, int iCurrent) const;
    /// Stores the interval typed in the box, or says why it is refused and leaves the stored one.
    Q_INVOKABLE void tbWiFiTileUpdateInterval_Entered(const QString& sTyped);
    Q_INVOKABLE void tbCellularTileUpdateInterval_Entered(const QString& sTyped);

private:
    template <SettingType T>
    void Store(const Setting<T>& setting, T value) {
        Utility::SetSettingValue(setting, value);
        emit changed();
    }

    int GetTileSize() const;
    void SetTileSize(int index);
    QString BackgroundTaskPermission() const;
    QStringList TileSizes() const;
    QStringList RecordingLengths() const;
    QStringList RetentionTimes() const;
    void EnterTileInterval(const Setting<int>& setting, QString& sRefusal, const QString& sTyped);

    QString _sWiFiTileIntervalRefusal;
    QString _sCellularTileIntervalRefusal;
};
