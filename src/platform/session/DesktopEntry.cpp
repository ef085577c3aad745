/*
 * Holds an entry as maps of plain text and brings in the file's syntax only on writing. A command
 * passes two layers: CommandLine quotes its words, then Write escapes the whole value like any
 * other. Read undoes just the second, so "Exec" comes back still quoted, and it leaves `actions`
 * empty.
 */
#include "platform/session/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include "platform/FileSystem.h"

namespace {

const QString kMainGroup = QStringLiteral("[Desktop Entry]");
const QString kActionGroup = QStringLiteral("[Desktop Action %1]");
constexpr qsizetype kMaxFileSize = 1 << 20;

/// Line breaks and other control characters become blanks: a launcher has one line for its name anyway.
QString Escape(QString sValue) {
    static const QRegularExpression control(R"([\p{Cc}\p{Zl}\p{Zp}])");
    sValue = QString::fromUtf8(sValue.toUtf8());  // a lone surrogate would keep the expression from matching at all
    // Trimming follows the replacement, so a line break at the end vanishes instead of leaving a
    // blank.
    return sValue.replace(control, " ").trimmed().replace('\\', "\\\\");
}

QString Unescape(QString sValue) {
    return sValue.replace("\\\\", "\\");
}

}  // namespace

DesktopEntry DesktopEntry::ForThisProgram(const QString& sName, const QStringList& arguments) {
    return {{{"Type", "Application"},
             {"Name", sName},
             {"Exec", CommandLine(QStringList{QCoreApplication::applicationFilePath()} + arguments)},
             {"Terminal", "false"}}};
}

void DesktopEntry::AddAction(const QString& sID, const QString& sName, const QStringList& arguments) {
    // An action already added under the same identifier is replaced.
    actions[sID] = {{"Name", sName},
                    {"Exec", CommandLine(QStringList{QCoreApplication::applicationFilePath()} + arguments)}};
}

QString DesktopEntry::CommandLine(const QStringList& words) {
    static const QRegularExpression special(R"((["`$\\]))");
    QStringList quoted;
    // In the replacement, the first backslash is text and \1 the character found: $5 becomes
    // "\$5", which Write then stores as "\\$5". Percent signs are doubled because the format reads
    // them as field codes.
    for (QString sWord : words) quoted << '"' + sWord.replace(special, R"(\\1)").replace('%', "%%") + '"';
    return quoted.join(' ');
}

std::optional<DesktopEntry> DesktopEntry::Read(const QString& sPath) {
    // A missing file gives nothing, an empty one an entry without keys.
    if (!QFileInfo::exists(sPath)) return std::nullopt;
    DesktopEntry entry;
    bool bInMainGroup = false;
    for (const QByteArray& line : FileSystem::ReadFile(sPath, kMaxFileSize).split('\n')) {
        const QString sLine = QString::fromUtf8(line).trimmed();
        if (sLine.startsWith('[')) {
            // Any other header ends the main group, so an action's "Name" cannot overwrite the
            // program's.
            bInMainGroup = sLine == kMainGroup;
        } else if (bInMainGroup && !sLine.startsWith('#') && sLine.contains('=')) {
            // Cuts at the first equals sign only: from Exec="app" "x=1" the value keeps x=1 whole.
            // A repeated key keeps its last value.
            entry.values[sLine.section('=', 0, 0).trimmed()] = Unescape(sLine.section('=', 1).trimmed());
        }
    }
    return entry;
}

void DesktopEntry::Write(const QString& sPath) const {
    const auto group = [](const QString& sHeader, const QMap<QString, QString>& keys) {
        QString sText = sHeader + '\n';
        for (const auto& [sKey, sValue] : keys.asKeyValueRange()) {
            if (!sValue.isEmpty()) sText += sKey + '=' + Escape(sValue) + '\n';
        }
        return sText;
    };
    auto main = values;
    // Actions "new" and "open" give new;open; in the map's sorted order.
    if (!actions.isEmpty()) main["Actions"] = actions.keys().join(';') + ';';
    QString sText = group(kMainGroup, main);
    for (const auto& [sID, keys] : actions.asKeyValueRange()) sText += '\n' + group(kActionGroup.arg(sID), keys);
    QDir().mkpath(QFileInfo(sPath).path());
    FileSystem::ReplaceFile(sPath, sText.toUtf8(), FileSystem::Access::Shared);
}
