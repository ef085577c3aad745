#pragma once

#include <QFile>

/// Marks this process as a running instance of the app. The mark is a file lock, so it also ends with a crash.
class Instance {
public:
    /// Takes the first free one of the keys `sKeyPrefix` + 0, 1, ... in `sFolder`. Throws when it cannot.
    Instance(const QString& sFolder, const QString& sKeyPrefix);

    /// How many other instances were running when this one registered.
    int OtherCount() const { return _iOtherCount; }

private:
    QFile _mark;
    int _iOtherCount = 0;
};
