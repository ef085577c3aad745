#pragma once

#include <optional>

#include <QMap>
#include <QStringList>

/// A file that tells the desktop how to start this program (the freedesktop.org Desktop Entry format). Values are
/// plain texts here: whatever they hold, they cannot become another key or part of the command.
struct DesktopEntry {
    QMap<QString, QString> values;
    /// The keys of each further way to start the program that the desktop offers, by the action's identifier.
    QMap<QString, QMap<QString, QString>> actions;

    /// An entry that starts this program under `sName` with the arguments.
    static DesktopEntry ForThisProgram(const QString& sName, const QStringList& arguments = {});
    /// Offers to start this program under `sName` with these arguments, as the action `sID`.
    void AddAction(const QString& sID, const QString& sName, const QStringList& arguments);
    /// The value of "Exec" that gives exactly these words.
    static QString CommandLine(const QStringList& words);

    /// The keys of the main group. Nothing when there is no such file; other failures are thrown.
    static std::optional<DesktopEntry> Read(const QString& sPath);
    /// Creates or replaces the file, and its folder if need be. Empty values are left out. Throws on failure.
    void Write(const QString& sPath) const;
};
