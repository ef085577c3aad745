/*
 * Holds the parts of the options that need more than a plain read and write: checking typed
 * numbers, turning the tile size into a list position and back, and building the choice lists.
 * Accepted values go through Store, which writes the setting and emits the changed signal that all
 * the changeable properties share.
 */
#include "pages/settings/options/StoredOptions.h"

#include "core/Strings.h"

namespace {

QStringList Numbers(int iFirst, int iLast) {
    QStringList numbers;
    for (int i = iFirst; i <= iLast; ++i) numbers << QString::number(i);
    return numbers;
}

}  // namespace

int StoredOptions::WholeNumberOr(const QString& sText, int iCurrent) const {
    // toInt clears the flag for text that is no number and for one beyond 32 bits, so "12" gives
    // 12, while "1.5" or "3000000000" gives iCurrent.
    bool bWhole = false;
    const int iValue = sText.toInt(&bWhole);
    return bWhole ? iValue : iCurrent;
}

void StoredOptions::tbWiFiTileUpdateInterval_Entered(const QString& sTyped) {
    EnterTileInterval(Settings::WiFiTileUpdateInterval, _sWiFiTileIntervalRefusal, sTyped);
}

void StoredOptions::tbCellularTileUpdateInterval_Entered(const QString& sTyped) {
    EnterTileInterval(Settings::CellularTileUpdateInterval, _sCellularTileIntervalRefusal, sTyped);
}

void StoredOptions::EnterTileInterval(const Setting<int>& setting, QString& sRefusal, const QString& sTyped) {
    bool bWhole = false;
    // Parsed as 64 bits and checked before the cast to int: "86400" is stored, whereas "86401",
    // "-1" and an empty box are refused.
    const qlonglong iSeconds = sTyped.trimmed().toLongLong(&bWhole);
    if (bWhole && iSeconds >= 0 && iSeconds <= kMaxTileInterval) {
        // Cleared before Store, whose signal then also tells the box that the refusal is gone.
        sRefusal.clear();
        return Store(setting, static_cast<int>(iSeconds));
    }
    // The box shows the stored interval again, and says what it would take.
    sRefusal = XRUtils::GetString("the_tile_update_interval_is_a_whole_number_of_seconds_").arg(kMaxTileInterval);
    emit changed();
}

int StoredOptions::GetTileSize() const {
    return static_cast<int>(Utility::GetOrSetDefaultSettingValue(Settings::sTileSizeKey));
}

void StoredOptions::SetTileSize(int index) {
    // The position is cast directly to TileSize, so the names in TileSizes must keep the order of
    // that enum.
    if (index >= 0 && index < TileSizes().size()) Store(Settings::sTileSizeKey, static_cast<TileSize>(index));
}

QString StoredOptions::BackgroundTaskPermission() const {
    return Utility::GetOrSetDefaultSettingValue(Settings::sBackgroundTaskAllowedKey) ? "Granted" : "Denied";
}

QStringList StoredOptions::TileSizes() const {
    return {"Smallest", "Smaller", "Normal", "Bigger", "Biggest"};
}

QStringList StoredOptions::RecordingLengths() const {
    return Numbers(1, 99);
}

QStringList StoredOptions::RetentionTimes() const {
    return Numbers(0, 29);
}
