#pragma once

#include <QString>

/// A drive of a few megabytes, mounted in the test's own mount namespace, to meet a disk that really is full.
class SmallDisk {
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString Path(const QString& sName) const { return _sFolder + '/' + sName; }

    /// Takes all free space but for so many bytes.
    void Fill(qint64 iLeft = 4096) const;
    /// Gives back what `Fill` took.
    void Free() const;

private:
    QString _sFolder;
};
