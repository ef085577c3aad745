/*
 * Keeps each menu launcher as a desktop entry and a picture, tied together by a base name made
 * from the ID. `Write` puts extra keys into the entry, from which `All` rebuilds the launcher
 * without taking its command line apart. The picture is in place before an entry names it, and an
 * old one is removed only after the entry has been replaced or deleted, so a step that fails in
 * between leaves no entry whose picture was removed here.
 */
#include "platform/session/Launchers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/session/DesktopEntry.h"
#include "platform/session/LaunchChannel.h"

namespace {

const QString kArgumentKey = QStringLiteral("X-Kestrove-Argument");
const QString kExpiresKey = QStringLiteral("X-Kestrove-Expires");
const QString kOwnerKey = QStringLiteral("X-Kestrove-Launcher");
const QString kPrefix = QStringLiteral("kestrove-");

QString MenuFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString IconFolder() {
    return Folders::Local() + "/launchers";
}

// The ID "7" gives "kestrove-7", and an empty one plain "kestrove".
QString BaseName(const QString& sID) {
    return sID.isEmpty() ? "kestrove" : kPrefix + sID;
}

QString PathOf(const QString& sID) {
    return FileSystem::Child(MenuFolder(), BaseName(sID) + ".desktop");
}

void RemoveIcons(const QString& sID, const QString& sKept = {}) {
    for (const QFileInfo& icon : QDir(IconFolder()).entryInfoList(QDir::Files)) {
        // `baseName` stops at the first dot, so "kestrove-1.ab12.png" compares as "kestrove-1".
        // Comparing the whole name keeps launcher 1 from taking the pictures of launcher 10.
        if (icon.baseName() == BaseName(sID) && icon.filePath() != sKept) FileSystem::RemoveFile(icon.filePath());
    }
}

}  // namespace

bool Launchers::Exists(const QString& sID) {
    return QFileInfo::exists(PathOf(sID));
}

std::vector<Launcher> Launchers::All() {
    std::vector<Launcher> launchers;
    for (const QFileInfo& file : QDir(MenuFolder()).entryInfoList({"kestrove.desktop", kPrefix + "*.desktop"})) {
        try {
            const auto values = DesktopEntry::Read(file.filePath()).value_or(DesktopEntry{}).values;
            // The file name pattern can also fit entries that `Write` did not make. Only the
            // presence of this key counts, not its value.
            if (!values.contains(kOwnerKey)) continue;
            // Cuts nine characters: "kestrove-7" gives "7", while "kestrove" has only eight and
            // gives the empty ID of the app's own launcher.
            launchers.push_back({.sID = file.completeBaseName().mid(kPrefix.size()),
                                 .sName = values["Name"],
                                 .sArgument = values[kArgumentKey],
                                 .sComment = values["Comment"],
                                 .dtExpires = QDateTime::fromString(values[kExpiresKey], Qt::ISODate)});
        } catch (const Error&) {
            continue;  // the desktop cannot show it either
        }
    }
    return launchers;
}

void Launchers::Write(const Launcher& launcher, const QByteArray& icon, const QString& sIconSuffix) {
    // Desktops remember an icon by its path, so a new picture needs a new one.
    const QString sHash = QCryptographicHash::hash(icon, QCryptographicHash::Sha256).toHex().left(12);
    const QString sIcon = FileSystem::Child(IconFolder(), BaseName(launcher.sID) + '.' + sHash + '.' + sIconSuffix);
    FileSystem::CreateFolder(IconFolder());
    FileSystem::ReplaceFile(sIcon, icon);

    const QStringList arguments = launcher.sArgument.isEmpty() ? QStringList() : QStringList{launcher.sArgument};
    auto entry = DesktopEntry::ForThisProgram(launcher.sName, arguments);
    // An invalid expiry date becomes empty text, which `All` reads back as an invalid date, so
    // "never" survives the round trip.
    entry.values.insert({{"Icon", sIcon},
                         {"Comment", launcher.sComment},
                         {"Categories", "AudioVideo;Video;"},
                         {kOwnerKey, "true"},
                         {kArgumentKey, launcher.sArgument},
                         {kExpiresKey, launcher.dtExpires.toUTC().toString(Qt::ISODate)}});
    // A second window beside the one that runs, on a camera's page for a camera's launcher.
    entry.AddAction("new-window", "New Window", QStringList{kNewWindowOption} + arguments);
    entry.Write(PathOf(launcher.sID));
    RemoveIcons(launcher.sID, sIcon);
}

void Launchers::Remove(const QString& sID) {
    FileSystem::RemoveFile(PathOf(sID));
    RemoveIcons(sID);
}
