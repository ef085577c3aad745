#pragma once

#include "core/SettingKeys.h"
#include "platform/Task.h"

#include <type_traits>

/// The app's settings. Any thread and any number of processes may use them at once.
///
///     if (Utility::GetOrSetDefaultSettingValue(Settings::SHOW_MENU_KEY)) ...
///     Utility::SetSettingValue(Settings::sTileSizeKey, TileSize::Bigger);
namespace Utility {

/// The stored value. A missing key is written with the default, unless that is a null `QString`; a value of another
/// type is reported and gives way to the default. Never throws.
template <SettingType T>
T GetOrSetDefaultSettingValue(const QString& sKey, const T& defaultValue);

/// Stores the value before it returns. A failure is logged or reported, without the value. Never throws.
template <SettingType T>
void SetSettingValue(const QString& sKey, const T& value);

/// The stored value, or `T{}` for a missing key. Writes nothing. Throws when the value is not a `T`.
template <SettingType T>
T GetSettingValue(const QString& sKey);

/// Removes every key whose name contains `s`. Never fails.
Task<> CleanSettingsContainingAsync(QString s);

/// A stored value that its readers cannot use, such as one written by an older version, gives way to the default as a
/// value of another type does: the default is stored in its place, and the log says so. Never throws.
template <SettingType T>
T ReplaceUnusableSettingValue(const QString& sKey, const T& value, const T& defaultValue);

/// Reads a setting of the key table, for a reader that has a default of its own.
template <SettingType T>
T GetOrSetDefaultSettingValue(const Setting<T>& setting, const std::type_identity_t<T>& defaultValue) {
    const T value = GetOrSetDefaultSettingValue<T>(setting.sKey, defaultValue);
    if (!setting.Usable || setting.Usable(value)) return value;
    return ReplaceUnusableSettingValue<T>(setting.sKey, value, defaultValue);
}

/// The same with the table's default.
template <SettingType T>
T GetOrSetDefaultSettingValue(const Setting<T>& setting) {
    return GetOrSetDefaultSettingValue(setting, setting.Default());
}

/// Writes a setting of the key table.
template <SettingType T>
void SetSettingValue(const Setting<T>& setting, const std::type_identity_t<T>& value) {
    SetSettingValue<T>(setting.sKey, value);
}

/// The stored value when it is a `T` that its readers can use, else the default. Neither writes, logs nor reports.
template <SettingType T>
T PeekSettingValue(const Setting<T>& setting);

/// The address of `sPathAndQuery` on the maker's web server (HTTPS unless the setting names a scheme), or an empty
/// text when no server is set.
QString GetServerURL(const QString& sPathAndQuery = {});

}  // namespace Utility
