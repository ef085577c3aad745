/*
 * Keeps the whole log as the text of one setting, which each new entry reads, extends and writes
 * back.
 */
#include "core/TileUpdateLog.h"

#include "core/Reports.h"
#include "core/Settings.h"

void Utility::AddTileUpdateLog(const QString& sEntry) {
    constexpr qsizetype kMaxLength = 4000;
    Guarded("Exception in AddTileUpdateLog():", [&] {
        const QString sLog = GetTileUpdateLog() + NL + ToRegionalText(QDateTime::currentDateTime()) + ':' + NL +
                             PCLUtility::MaskSecrets(sEntry) + NL;
        // Cuts from the front, so the oldest entry kept may begin in the middle.
        SetSettingValue(Settings::TileUpdateLog, sLog.right(kMaxLength));
    });
}

QString Utility::GetTileUpdateLog() {
    return GetOrSetDefaultSettingValue(Settings::TileUpdateLog);
}

void Utility::ClearTileUpdateLog() {
    SetSettingValue(Settings::TileUpdateLog, "");
}
