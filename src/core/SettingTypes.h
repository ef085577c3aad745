#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <concepts>

/// Size of the camera tiles. The settings hold these enumerations by name, and accept their numbers.
enum class TileSize { Smallest = 0, Smaller = 1, Normal = 2, Bigger = 3, Biggest = 4 };
/// Which video decoder the multi-view page uses.
enum class DecoderType { Default = 0, Windows = 1, OpenSource = 2 };
/// The user's answer to a request.
enum class ActionState { Pending = 0, Completed = 1, Declined = 2, Later = 3 };

/// A moment that is stored with its offset from UTC. A plain `QDateTime` is stored as local time, to the second.
struct DateTimeOffset {
    QDateTime time;
    bool operator==(const DateTimeOffset&) const = default;
};

/// What a setting can hold.
template <class T>
concept SettingType = std::same_as<T, bool> || std::same_as<T, int> || std::same_as<T, quint32> ||
                      std::same_as<T, qint64> || std::same_as<T, QString> || std::same_as<T, QUuid> ||
                      std::same_as<T, QDateTime> || std::same_as<T, DateTimeOffset> || std::same_as<T, TileSize> ||
                      std::same_as<T, DecoderType> || std::same_as<T, ActionState>;

/// A row of the key table: the key, the type of its value, its default and, for a value that may be stored and yet
/// have no meaning to its readers, which values they can use.
template <SettingType T>
struct Setting {
    const char* sKey;
    T (*Default)();
    bool (*Usable)(const T&) = nullptr;  // null: any
};
