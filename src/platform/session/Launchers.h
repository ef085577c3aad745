#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

/// An entry of this program in the desktop's applications menu.
struct Launcher {
    QString sID;  ///< Empty for the app's own launcher.
    QString sName;
    QString sArgument;    ///< What the program is started with; empty for nothing.
    QString sComment;     ///< Shown under the name or as a tool tip.
    QDateTime dtExpires;  ///< When picture and comment are too old to be shown; invalid for never.
};

/// The user's launchers, in $XDG_DATA_HOME/applications. These block, and throw on failure.
namespace Launchers {

bool Exists(const QString& sID);
/// Those that `Write` has made. One that cannot be read is left out.
std::vector<Launcher> All();
/// Creates or replaces a launcher. `icon` is the content of a picture file whose extension is `sIconSuffix`.
void Write(const Launcher& launcher, const QByteArray& icon, const QString& sIconSuffix);
void Remove(const QString& sID);

}  // namespace Launchers
