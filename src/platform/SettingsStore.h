#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

/// Typed values under text keys, in one JSON file that threads and processes share. Every change is made to the
/// file's current content under a lock, so none is lost. Failures are thrown.
class SettingsStore {
public:
    /// What the file holds where a person or a later version wrote something unknown. It is kept as it is.
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    /// A `QDateTime` keeps its offset from UTC.
    using Value = std::variant<Unknown, bool, qint32, quint32, qint64, QString, QUuid, QDateTime>;
    /// Told where a damaged file was put.
    using DamageHandler = std::function<void(const QString& sSetAsidePath)>;

    explicit SettingsStore(DamageHandler onDamage = {});
    ~SettingsStore();

    /// The file: "settings.json" in the configuration folder.
    static QString Path();
    /// A name for the value's type.
    static QString TypeName(const Value& value);

    std::optional<Value> Get(const QString& sKey);
    void Set(const QString& sKey, const Value& value);
    /// Stores the value unless somebody has stored one meanwhile.
    void SetIfMissing(const QString& sKey, const Value& value);
    /// Removes the keys that satisfy the predicate.
    void RemoveIf(const std::function<bool(const QString& sKey)>& predicate);

private:
    class File;
    std::unique_ptr<File> _file;
};
