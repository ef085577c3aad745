#pragma once

// Where a camera's still picture can be fetched. Failures are logged or reported, not thrown.

#include <memory>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include "platform/Async.h"

class NVTInfo;
class ONVIFDevice;

namespace IPCameraUtility {

/// The snapshot address for the camera's kind (its stream, for the MJPEG kinds); empty when it has none.
Task<QUrl> GetCameraSnapshotURL(std::shared_ptr<const NVTInfo> nvtInfo);

/// Where the camera's pictures come from, its snapshots and the thumbnails of its stream: two records that give the
/// same text take them from the same place.
QString PictureSourceOf(const NVTInfo& camera);

/// A camera, and where it took its pictures from when one was taken.
struct PictureOrigin {
    QUuid gID;
    QString sSource;
};
PictureOrigin PictureOriginOf(const NVTInfo& camera);

/// Whether a picture taken there may still be kept as the camera's: not once an edit has moved the listed camera to
/// take its pictures elsewhere.
Task<bool> IsStillWhereAsync(PictureOrigin origin);

}  // namespace IPCameraUtility

namespace IPSecurity {

/// The snapshot address of a profile as the device reports it, uncorrected: from the Media 2 service, else from the
/// Media service. Empty when there is none. Nothing is asked after `cancel`.
Task<QString> GetSnapshotURLAsync(std::shared_ptr<const ONVIFDevice> onvifD, QString sProfileToken, QString sUserName,
                                  QString sPassword, CancelToken cancel = {});

/// The same from the Media service alone. Nothing is asked unless the token is that of a Media profile.
Task<QString> GetSnapshotURIfromMediaService(std::shared_ptr<const ONVIFDevice> onvifD, QString sProfileToken,
                                             QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime);

}  // namespace IPSecurity

/// A snapshot address from its text. Throws `ErrorKind::InvalidArgument` unless it is an absolute address.
QUrl ParseSnapshotAddress(const QString& sAddress);
