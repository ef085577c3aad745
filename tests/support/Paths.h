#pragma once

#include <QString>

/// A file of the checkout, such as "tests/rig/peer.py".
QString SourcePath(const QString& sRelative);
/// A program of this build, such as "kestrove".
QString ProgramPath(const QString& sName);
/// A name in a folder that belongs to this test alone and is removed after it.
QString TempPath(const QString& sName);
QString PythonPath();
