#pragma once

// A record lists its members once, as calls of `member(name, value)`; these two visitors write and read that list.

#include <concepts>
#include <map>

#include <QStringList>
#include <QUuid>

#include "cameras/CustomCommand.h"
#include "cameras/NVTType.h"
#include "core/Json.h"
#include "onvif/schema/StoredJson.h"

/// Collects members into a JSON object.
class MemberWriter {
public:
    explicit MemberWriter(Json& object) : _object(object) { _object = Json::object(); }

    template <typename T>
    void operator()(const char* name, const T& value) {
        _object[name] = Write(value);
    }

    /// A member that has a getter and a setter.
    template <typename Record, typename Getter, typename Setter>
    void Property(const char* name, const Record& record, Getter getter, Setter) {
        Computed(name, record, getter);
    }

    /// A member that is only written.
    template <typename Record, typename Getter>
    void Computed(const char* name, const Record& record, Getter getter) {
        (*this)(name, std::invoke(getter, record));
    }

    /// An enumerator that is written as its name.
    template <typename Enum>
    void Named(const char* name, Enum value) {
        (*this)(name, ToString(value));
    }

private:
    static Json Write(const QUuid& gID);
    static Json Write(const QStringList& texts);
    static Json Write(const std::map<QString, QString>& texts);
    static Json Write(const std::vector<CustomCommand>& commands);
    static Json Write(const std::optional<std::vector<CustomCommand>>& commands);

    template <typename T>
    static Json Write(const std::shared_ptr<T>& record) {
        return record ? Json(*record) : Json();
    }

    template <typename T>
    static Json Write(const T& value) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<int>(value);
        } else {
            return onvif::ToJson(value);  // for simple values too: it keeps null texts null and floats short
        }
    }

    Json& _object;
};

/// Sets the members that a JSON object has. Throws an `Error` of the kind `InvalidData` when one does not fit.
class MemberReader {
public:
    explicit MemberReader(const Json& object);

    template <typename T>
    void operator()(const char* name, T& value) const {
        const auto found = _object.find(name);
        if (found == _object.end()) return;
        if (found->is_null() && std::is_scalar_v<T>) return;
        Read(*found, value);
    }

    template <typename Record, typename Getter, typename Setter>
    void Property(const char* name, Record& record, Getter, Setter setter) const {
        if (!_object.contains(name)) return;
        std::invoke_result_t<Getter, Record&> value;
        (*this)(name, value);
        std::invoke(setter, record, std::move(value));
    }

    template <typename Record, typename Getter>
    void Computed(const char*, const Record&, Getter) const {}

    template <typename Enum>
    void Named(const char* name, Enum& value) const {
        (*this)(name, value);
    }

    static void Read(const Json& json, QUuid& gID);

private:
    static void Read(const Json& json, NVTType& type);
    static void Read(const Json& json, QStringList& texts);
    static void Read(const Json& json, std::map<QString, QString>& texts);
    static void Read(const Json& json, std::vector<CustomCommand>& commands);
    static void Read(const Json& json, std::optional<std::vector<CustomCommand>>& commands);
    static int ReadNumber(const Json& json);

    template <typename T>
    static void Read(const Json& json, std::shared_ptr<T>& record) {
        record = json.is_null() ? nullptr : std::make_shared<T>(json.get<T>());
    }

    template <typename T>
    static void Read(const Json& json, T& value) {
        if constexpr (!std::is_enum_v<T>) {
            onvif::FromJson(json, value);
        } else if (json.is_number() || !onvif::SchemaEnum<T>) {
            value = static_cast<T>(ReadNumber(json));
        } else if constexpr (onvif::SchemaEnum<T>) {
            onvif::FromJson(json, value);
        }
    }

    const Json& _object;
};
