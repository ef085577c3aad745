#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>

/// Gives each test of a program that runs in one process what a process of its own would have found: after each test
/// it puts back the environment, takes away the file systems that the test mounted, turns the throw-away home,
/// TMPDIR and XDG_RUNTIME_DIR back into what scripts/isolate made (only those of scripts/isolate), and starts the log
/// and the time scale afresh.
class FreshStart : public testing::EmptyTestEventListener {
public:
    FreshStart();
    void OnTestEnd(const testing::TestInfo& test) override;

    /// Adds work that puts back what a program keeps in memory, such as the list of cameras. It runs after each test,
    /// before the folders are put back.
    static void AtTestEnd(std::function<void()> reset);

private:
    /// An entry below one of the folders, with what it was.
    struct Entry {
        QString sPath;
        bool bFolder = false;
        QString sLinkTarget;  ///< empty unless it is a symbolic link
        QFile::Permissions permissions;
    };

    void RestoreEnvironment() const;
    void RestoreMounts() const;
    /// Removes what is not among the entries, with all below it.
    void Sweep(const QString& sFolder) const;

    bool _bIsolated = false;
    QProcessEnvironment _environment;
    QStringList _mounts;
    QStringList _folders;
    std::vector<Entry> _entries;
};
