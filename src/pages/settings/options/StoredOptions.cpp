#include "pages/settings/options/StoredOptions.h"

namespace {

QStringList Numbers(int iFirst, int iLast) {
    QStringList numbers;
    for (int i = iFirst; i <= iLast; ++i) numbers << QString::number(i);
    return numbers;
}

}  // namespace

int StoredOptions::WholeNumberOr(const QString& sText, int iCurrent) const {
    bool bWhole = false;
    const int iValue = sText.toInt(&bWhole);
    return bWhole ? iValue : iCurrent;
}

int StoredOptions::GetTileSize() const {
    return static_cast<int>(Utility::GetOrSetDefaultSettingValue(Settings::sTileSizeKey));
}

void StoredOptions::SetTileSize(int index) {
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
