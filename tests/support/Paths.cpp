/*
 * Builds paths from compile-time macros, from the folder of the running executable, found through
 * /proc, and from the temporary folder.
 */
#include "support/Paths.h"

#include <QDir>
#include <QFileInfo>

QString SourcePath(const QString& sRelative) {
    return KESTROVE_SOURCE_DIR "/" + sRelative;
}

QString ProgramPath(const QString& sName) {
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).dir().filePath(sName);
}

QString TempPath(const QString& sName) {
    return QDir::temp().filePath(sName);
}

QString PythonPath() {
    return KESTROVE_PYTHON;
}
