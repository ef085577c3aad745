/*
 * Reads and writes typed settings through one store that the whole process shares. StoredForm
 * turns a value into what the store holds and FromStoredForm turns it back, so the two must be
 * changed together. GetOrSetDefaultSettingValue replaces or removes what it cannot read,
 * GetSettingValue throws instead, and PeekSettingValue changes and reports nothing. Writes pass
 * through Write, which retries and then records the failure without telling the caller. The
 * templates are defined here, so they exist for the types listed at the end.
 */
#include "core/Settings.h"

#include <thread>

#include <QLocale>

#include "core/Reports.h"
#include "core/Retry.h"
#include "platform/SettingsStore.h"

namespace {

using Value = SettingsStore::Value;

// Used with the C locale in both directions, so the text does not depend on the user's language.
// With another format, times already stored would no longer parse and would be discarded for their
// defaults.
constexpr QStringView kDateTimeFormat = u"MM/dd/yyyy HH:mm:ss";

SettingsStore& Store() {
    // Never destroyed: other threads may still read settings while the process exits.
    static auto& store = *new SettingsStore([](const QString& sSetAsidePath) {
        PCLUtility::AddLog("The settings file is damaged, so the defaults apply. It was kept as " + sSetAsidePath);
    });
    return store;
}

/// The names of an enumeration's members, by value.
QStringList MemberNames(TileSize) {
    // The argument only selects the overload. A name's position is its enumerator's number, so
    // both lists must keep the same order, and a renamed entry no longer matches the text already
    // stored.
    return {"Smallest", "Smaller", "Normal", "Bigger", "Biggest"};
}
QStringList MemberNames(DecoderType) {
    return {"Default", "Windows", "OpenSource"};
}
QStringList MemberNames(ActionState) {
    return {"Pending", "Completed", "Declined", "Later"};
}

// These types are held as a QString. That decides which alternative FromStoredForm looks for, and
// whether Discard overwrites a bad value or removes it. DateTimeOffset is not among them, since it
// is held as a QDateTime.
template <typename T>
constexpr bool kStoredAsText = std::is_enum_v<T> || std::is_same_v<T, QDateTime>;

template <typename T>
QString TypeName() {
    return QMetaType::fromType<T>().name();
}

template <typename T>
Value StoredForm(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        // A number without a name is written as digits: TileSize 3 gives "Bigger", but 9 gives
        // "9", which FromStoredForm will not accept.
        return MemberNames(value).value(static_cast<int>(value), QString::number(static_cast<int>(value)));
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return QLocale::c().toString(value.toLocalTime(), kDateTimeFormat);
    } else if constexpr (std::is_same_v<T, DateTimeOffset>) {
        return value.time;
    } else {
        return value;
    }
}

/// Nothing when the stored value is not a `T`. There is no conversion between types.
template <typename T>
std::optional<T> FromStoredForm(const Value& stored) {
    using Form = std::conditional_t<kStoredAsText<T>, QString,
                                    std::conditional_t<std::is_same_v<T, DateTimeOffset>, QDateTime, T>>;
    const Form* const form = std::get_if<Form>(&stored);
    if (!form) return std::nullopt;

    if constexpr (std::is_enum_v<T>) {
        const QStringList names = MemberNames(T{});
        for (int i = 0; i < names.size(); ++i) {
            // Name and number are both accepted, so "Bigger" and "3" give the same TileSize. The
            // comparison is case-sensitive, and "bigger" gives nothing.
            if (*form == names[i] || *form == QString::number(i)) return static_cast<T>(i);
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        const QDateTime time = QLocale::c().toDateTime(*form, kDateTimeFormat.toString());
        // Text that does not fit the format yields an invalid time, which must count as unreadable
        // rather than reach the caller.
        return time.isValid() ? std::optional(time) : std::nullopt;
    } else {
        return T{*form};
    }
}

// The default argument is evaluated where the function is called, so the error carries the place
// of the failed read and not this one.
template <typename T>
Error WrongType(const Value& stored, std::source_location where = std::source_location::current()) {
    return {ErrorKind::InvalidData,
            "The stored " + SettingsStore::TypeName(stored) + " is not a valid " + TypeName<T>() + '.', nullptr, where};
}

/// A default for a report. That of a text may be the passphrase.
template <typename T>
QString DefaultText(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return value.isEmpty() ? "" : "***";
    } else {
        return QVariant::fromValue(value).toString();
    }
}

/// Makes sure that a value which cannot be read does not fail at every read.
template <typename T>
void Discard(const QString& sKey, const Value& stored, const T& defaultValue, QString& sProgress) {
    // Text forms are overwritten with the default at once. Other types are removed, so the next
    // read finds the key missing and stores the default then.
    if constexpr (kStoredAsText<T>) {
        Utility::LogMessageJsonAsync(
            "Exception in getting the value of setting " + sKey + " Exception: " + WrongType<T>(stored).Message() +
            " Value type: " + SettingsStore::TypeName(stored) + " Return type: " + TypeName<T>());
        sProgress = "Set default setting value after exception";
        Store().Set(sKey, StoredForm(defaultValue));
    } else {
        sProgress = "Exception in casting setting value";
        // Compares the whole key, so that settings whose keys merely contain this one survive.
        Store().RemoveIf([&](const QString& sCandidate) { return sCandidate == sKey; });
        if constexpr (!std::is_same_v<T, DateTimeOffset>) {
            const QString sMessage = "Exception from (T)localSettings.Values[sKey].  Default value" +
                                     DefaultText(defaultValue) + " will be returned. Type: " + TypeName<T>() +
                                     ", sKey: " + sKey;
            // A value of a type that the store does not know is only logged; other mismatches are
            // reported.
            if (std::holds_alternative<SettingsStore::Unknown>(stored)) {
                PCLUtility::AddLogEx(WrongType<T>(stored));
            } else {
                Utility::LogMessageJsonExAsynch(sMessage, WrongType<T>(stored));
            }
        }
    }
}

/// A value as a report may quote it. That of a password or the passphrase is not quoted.
template <typename T>
QString ValueText(const QString& sKey, const T& value) {
    QString sText;
    if constexpr (std::is_enum_v<T>) {
        sText = std::get<QString>(StoredForm(value));
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        sText = QLocale().toString(value);
    } else if constexpr (std::is_same_v<T, DateTimeOffset>) {
        sText = QLocale().toString(value.time);
    } else {
        sText = QVariant::fromValue(value).toString();
    }
    // The key alone decides this, so a new secret setting is masked only if its key contains one
    // of these words. An empty value stays visible as empty.
    const bool bSecret =
        sKey.contains("password", Qt::CaseInsensitive) || sKey.contains("passphrase", Qt::CaseInsensitive);
    return bSecret && !sText.isEmpty() ? "***" : sText;
}

// The value's text comes as a function because it is needed only for a report. The pauses block
// the calling thread, for 10 ms after the first failure and again after the second; the third is
// recorded and not rethrown.
void Write(const QString& sKey, const QString& sType, const std::function<QString()>& valueText,
           const std::function<void()>& write) {
    constexpr int kTries = 3;
    for (int i = 0; i < kTries; ++i) {
        try {
            write();
            Utility::HandelRepeatTrySuccess("ApplicationData.Current.LocalSettings", true, i);
            return;
        } catch (const std::exception& ex) {
            if (i < kTries - 1) {
                std::this_thread::sleep_for(10ms);
            } else if (Utility::IsEnvironmentFailure(ex)) {
                // Such a failure stays in the local log, with the key and type but without the
                // value.
                PCLUtility::AddLogEx(ex);
                PCLUtility::AddLog("Exception in SetSettingValue(). Key: " + sKey + ", Type: " + sType);
            } else {
                Utility::LogMessageJsonExAsynch(
                    "Exception in SetSettingValue(). " + NL + "Key: " + sKey + ", Value: " + valueText().left(1024),
                    ex);
            }
        }
    }
}

template <typename T>
bool IsNone(const T& value) {
    // A null text means that there is no default to store, so the key stays absent. An empty text
    // that is not null is stored like any other value.
    if constexpr (std::is_same_v<T, QString>) return value.isNull();
    return false;
}

}  // namespace

template <SettingType T>
T Utility::GetOrSetDefaultSettingValue(const QString& sKey, const T& defaultValue) {
    // Updated before each step that may throw, so that the handler below can name the step that
    // failed.
    QString sProgress = "Check if key exists";
    try {
        if (const std::optional<Value> stored = Store().Get(sKey)) {
            if (const std::optional<T> value = FromStoredForm<T>(*stored)) return *value;
            Discard(sKey, *stored, defaultValue, sProgress);
        } else if (!IsNone(defaultValue)) {
            // Once, not retried: on a full disk every read would otherwise pause.
            sProgress = "Set default setting value";
            Store().SetIfMissing(sKey, StoredForm(defaultValue));
        }
    } catch (const std::exception& ex) {
        LogOrReport("Exception in GetOrSetDefaultSettingValue(). sKey: " + sKey + ", last action: " + sProgress, ex);
    }
    // Reached when the key is missing, its value is unreadable or the store failed. It is also
    // returned if another thread has stored a value since the read above.
    return defaultValue;
}

template <SettingType T>
void Utility::SetSettingValue(const QString& sKey, const T& value) {
    // Capturing by reference is enough, because Write calls both functions before it returns. The
    // conversion runs inside the tries, so its exceptions are handled there too.
    Write(sKey, TypeName<T>(), [&] { return ValueText(sKey, value); }, [&] { Store().Set(sKey, StoredForm(value)); });
}

template <SettingType T>
T Utility::GetSettingValue(const QString& sKey) {
    const std::optional<Value> stored = Store().Get(sKey);
    // A missing key gives the type's empty value, not the setting's default: a TileSize would be
    // Smallest, not Normal.
    if (!stored) return T{};
    if (const std::optional<T> value = FromStoredForm<T>(*stored)) return *value;
    throw WrongType<T>(*stored);
}

template <SettingType T>
T Utility::ReplaceUnusableSettingValue(const QString& sKey, const T& value, const T& defaultValue) {
    PCLUtility::AddLog("The stored value " + ValueText(sKey, value) + " of setting " + sKey +
                       " cannot be used, so its default " + ValueText(sKey, defaultValue) + " is stored in its place.");
    // The caller has already judged the value; nothing is checked here. The default is returned
    // even if storing it fails.
    SetSettingValue(sKey, defaultValue);
    return defaultValue;
}

template <SettingType T>
T Utility::PeekSettingValue(const Setting<T>& setting) {
    try {
        const std::optional<T> value = FromStoredForm<T>(Store().Get(setting.sKey).value_or(Value()));
        // A value that Usable rejects is treated like a missing one: a stored tile interval of -1
        // gives the default 2, and the -1 stays in the store.
        return value && (!setting.Usable || setting.Usable(*value)) ? *value : setting.Default();
    } catch (const Error&) {
        return setting.Default();
    }
}

Task<> Utility::CleanSettingsContainingAsync(QString s) {
    if (s.isEmpty()) co_return;  // every key contains that
    // Lives in the coroutine until the removal has ended.
    const PendingWork pending;
    try {
        // The match is case-sensitive and may be anywhere in the key, so "_streaming_url" removes
        // the addresses of all cameras.
        co_await RunOnWorker([s] { Store().RemoveIf([&](const QString& sKey) { return sKey.contains(s); }); });
    } catch (const std::exception& ex) {
        LogOrReport("Exception in CleanSettingsContaining():", ex);
    }
}

QString Utility::GetServerURL(const QString& sPathAndQuery) {
    // Reports ask for this, so it must not report.
    const QString sServer = RemoveLastStringIfExist(PeekSettingValue(Settings::ServerAddress).trimmed(), "/");
    if (sServer.isEmpty()) return {};
    // Nothing is put between the two parts, so the path must bring its own leading slash.
    return WithDefaultScheme(sServer) + sPathAndQuery;
}

// A new setting type needs a line below, or its callers do not link.
#define KESTROVE_INSTANTIATE_SETTING(T)                                        \
    template T Utility::GetOrSetDefaultSettingValue(const QString&, const T&); \
    template void Utility::SetSettingValue(const QString&, const T&);          \
    template T Utility::GetSettingValue(const QString&);                       \
    template T Utility::PeekSettingValue(const Setting<T>&);                   \
    template T Utility::ReplaceUnusableSettingValue(const QString&, const T&, const T&)

KESTROVE_INSTANTIATE_SETTING(bool);
KESTROVE_INSTANTIATE_SETTING(int);
KESTROVE_INSTANTIATE_SETTING(quint32);
KESTROVE_INSTANTIATE_SETTING(qint64);
KESTROVE_INSTANTIATE_SETTING(QString);
KESTROVE_INSTANTIATE_SETTING(QUuid);
KESTROVE_INSTANTIATE_SETTING(QDateTime);
KESTROVE_INSTANTIATE_SETTING(DateTimeOffset);
// Enumerations also need a MemberNames overload, which both conversions call.
KESTROVE_INSTANTIATE_SETTING(TileSize);
KESTROVE_INSTANTIATE_SETTING(DecoderType);
KESTROVE_INSTANTIATE_SETTING(ActionState);
