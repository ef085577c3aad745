#pragma once

#include <functional>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QString>

/// Something that can stand where the app keeps a file of its own and is no regular file of this user.
struct NotOurFile {
    const char* sWhat;
    std::function<void(const QString& sPath)> make;
};

/// A FIFO, a link to `sOutside` (another program's file) and a dangling link to `sDangling` (which nothing may make).
inline std::vector<NotOurFile> NotOurFiles(const QString& sOutside, const QString& sDangling) {
    return {
        {"FIFO", [](const QString& sPath) { ASSERT_EQ(::mkfifo(QFile::encodeName(sPath).constData(), 0600), 0); }},
        {"link", [sOutside](const QString& sPath) { ASSERT_TRUE(QFile::link(sOutside, sPath)); }},
        {"dangling link", [sDangling](const QString& sPath) { ASSERT_TRUE(QFile::link(sDangling, sPath)); }},
    };
}
