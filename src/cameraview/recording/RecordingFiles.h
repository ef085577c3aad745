#pragma once

#include <memory>

#include <QDateTime>

#include "core/App.h"

/// How the files of snapshots and recordings begin: "Yard 2021-03-04 050607". Safe whatever the camera is called.
QString MediaFileStem(QString sCameraName, const QDateTime& dtLocal = QDateTime::currentDateTime());

/// The paths of one recording. While this object lives, `IsInUse` keeps them from being deleted to make room.
class RecordingFiles {
public:
    static constexpr char FMP4_BACKUP_AFFIX[] = "_backup";

    /// Creates the empty fragmented file. If any of the recording's names is taken, all get " (2)", " (3)" and so on.
    /// Blocks, and throws when the file cannot be created.
    static std::shared_ptr<const RecordingFiles> Create(const StorageFolder& folder, const QString& sStem);

    /// Whether a recording of this process that is running or being finished has that path. Any thread may ask.
    static bool IsInUse(const QString& sPath);

    ~RecordingFiles();
    RecordingFiles(const RecordingFiles&) = delete;
    RecordingFiles& operator=(const RecordingFiles&) = delete;

    const StorageFolder folder;
    const QString sfFMP4;        ///< What is written while recording.
    const QString sfMP4Regular;  ///< Rebuilt from that.
    const QString sfAudioWav;    ///< G.711 sound, which is recorded apart.
    const QString sfMP4Final;    ///< Video and that sound, merged.
    const QString sfVideoOnly;   ///< What the regular file is called after the merge.

private:
    RecordingFiles(const StorageFolder& storage, const QString& sBase, const QString& sNumber);
    QStringList All() const { return {sfFMP4, sfMP4Regular, sfAudioWav, sfMP4Final, sfVideoOnly}; }
};
