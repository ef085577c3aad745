#pragma once

#include <QString>

#include "platform/Task.h"

namespace MP4::TranscodeMP4 {

/// Rebuilds a fragmented recording as an ordinary MP4 file, on a worker. Samples are copied unchanged, and the source
/// is never touched.
///
/// True means that the new file holds everything that the source does and is safely on the disk, so the source may be
/// deleted. A source that was cut off by a crash gives true and all its whole samples. One that is damaged otherwise
/// gives false, and a playable file of the fragments before the damage.
///
/// Throws only when the source cannot be opened: `ErrorKind::NotFound` or `ErrorKind::Denied`.
Task<bool> TranscodefMP4toRegularMP4Async(QString sfMedia, QString sfMP4Transcoded);

}  // namespace MP4::TranscodeMP4
