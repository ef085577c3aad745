#include "platform/SettingsStore.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <mutex>

namespace {

using Value = SettingsStore::Value;

/// By index of the alternative. They are also the tags of the types that JSON cannot tell apart.
constexpr std::array<const char*, std::variant_size_v<Value>> kTypeNames{
    "Unknown", "Boolean", "Int32", "UInt32", "Int64", "String", "Guid", "DateTimeOffset"};

QJsonValue Encode(const Value& value) {
    const auto tagged = [&](const QString& sText) {
        return QJsonObject{{"type", kTypeNames[value.index()]}, {"value", sText}};
    };
    return std::visit(
        [&]<class T>(const T& held) -> QJsonValue {
            if constexpr (std::is_same_v<T, SettingsStore::Unknown>) {
                return QJsonValue::Null;
            } else if constexpr (std::is_same_v<T, quint32> || std::is_same_v<T, qint64>) {
                return tagged(QString::number(held));
            } else if constexpr (std::is_same_v<T, QUuid>) {
                return tagged(held.toString(QUuid::WithoutBraces));
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return tagged(held.toOffsetFromUtc(held.offsetFromUtc()).toString(Qt::ISODateWithMs));
            } else {
                return held;
            }
        },
        value);
}

Value DecodeTagged(const QString& sType, const QString& sText) {
    bool bValid = false;
    Value value;
    if (sType == "UInt32") {
        value = sText.toUInt(&bValid);
    } else if (sType == "Int64") {
        value = sText.toLongLong(&bValid);
    } else if (sType == "Guid") {
        const QUuid id = QUuid::fromString(sText);
        value = id;
        bValid = id.toString(QUuid::WithoutBraces) == sText.toLower();
    } else if (sType == "DateTimeOffset") {
        const QDateTime time = QDateTime::fromString(sText, Qt::ISODateWithMs);
        value = time;
        bValid = time.isValid();
    }
    return bValid ? value : Value();
}

Value Decode(const QJsonValue& json) {
    if (json.isBool()) {
        return json.toBool();
    }
    if (json.isString()) {
        return json.toString();
    }
    if (json.isDouble() && json == QJsonValue(json.toInt())) {
        return json.toInt();
    }
    return DecodeTagged(json["type"].toString(), json["value"].toString());
}

}  // namespace

/// The settings file, parsed again only when its content has changed.
class SettingsStore::File {
public:
    explicit File(DamageHandler onDamage) : _onDamage(std::move(onDamage)) {}

    QJsonObject Read() {
        if (const auto values = Load()) {
            return *values;
        }
        Change([](QJsonObject&) {});  // sets the damaged file aside
        return Load().value_or(QJsonObject());
    }

    void Change(const std::function<void(QJsonObject&)>& change) {
        QString sSetAsidePath;
        {
            const FileLock lock(Path() + ".lock");
            const std::optional<QJsonObject> stored = Load();
            if (!stored) {
                sSetAsidePath = FileSystem::SetAside(Path());
            }
            QJsonObject values = stored.value_or(QJsonObject());
            change(values);
            if (values != stored) {
                FileSystem::ReplaceOwnFile(Path(), QJsonDocument(values).toJson());
            }
        }
        if (!sSetAsidePath.isEmpty() && _onDamage) {
            _onDamage(sSetAsidePath);
        }
    }

private:
    /// Nothing when the file is damaged.
    std::optional<QJsonObject> Load() {
        const QString sPath = Path();
        // A link, a FIFO or a folder in its place reads as damaged: it is set aside, never read or written through.
        QByteArray content("{}");
        try {
            content = FileSystem::ReadOwnFile(sPath);
        } catch (const Error& error) {
            if (error.Kind() != ErrorKind::NotFound) {
                if (error.Kind() != ErrorKind::InvalidData) throw;
                content.clear();
            }
        }
        const std::scoped_lock lock(_mutex);
        if (content != _content) {
            const QJsonDocument document = QJsonDocument::fromJson(content);
            _values = document.isObject() ? std::optional(document.object()) : std::nullopt;
            _content = content;
        }
        return _values;
    }

    const DamageHandler _onDamage;
    std::mutex _mutex;
    QByteArray _content;
    std::optional<QJsonObject> _values;
};

SettingsStore::SettingsStore(DamageHandler onDamage) : _file(std::make_unique<File>(std::move(onDamage))) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Path() {
    return Folders::Config() + "/settings.json";
}

QString SettingsStore::TypeName(const Value& value) {
    return kTypeNames[value.index()];
}

std::optional<Value> SettingsStore::Get(const QString& sKey) {
    const QJsonValue json = _file->Read().value(sKey);
    return json.isUndefined() ? std::nullopt : std::optional(Decode(json));
}

void SettingsStore::Set(const QString& sKey, const Value& value) {
    _file->Change([&](QJsonObject& values) { values.insert(sKey, Encode(value)); });
}

void SettingsStore::SetIfMissing(const QString& sKey, const Value& value) {
    _file->Change([&](QJsonObject& values) {
        if (!values.contains(sKey)) {
            values.insert(sKey, Encode(value));
        }
    });
}

void SettingsStore::RemoveIf(const std::function<bool(const QString&)>& predicate) {
    _file->Change([&](QJsonObject& values) {
        for (const QString& sKey : values.keys()) {
            if (predicate(sKey)) {
                values.remove(sKey);
            }
        }
    });
}
