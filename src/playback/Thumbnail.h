#pragma once

#include <QImage>

#include "platform/Task.h"

/// The first picture of a video or picture file, made on a worker and reduced so that its longer side is at most
/// `iRequestedSize`. Throws when the file cannot be read or holds no picture.
Task<QImage> GetThumbnailAsync(QString sPath, int iRequestedSize);
