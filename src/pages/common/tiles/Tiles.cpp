#include "pages/common/tiles/Tiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "cameras/snapshots/Snapshot.h"
#include "platform/Async.h"

namespace {

/// The middle of the picture as a square PNG file; empty when the file holds no picture.
QByteArray IconOf(const QString& sPicturePath) {
    const QImage picture(sPicturePath);
    if (picture.isNull()) return {};
    const int iSide = std::min(picture.width(), picture.height());
    QBuffer png;
    picture.copy((picture.width() - iSide) / 2, (picture.height() - iSide) / 2, iSide, iSide).save(&png, "PNG");
    return png.data();
}

QByteArray Logo() {
    QFile logo(":/assets/kestrove.svg");
    logo.open(QFile::ReadOnly);
    return logo.readAll();
}

}  // namespace

Task<> Tiles::ShowAsync(Launcher launcher, QString sPictureCameraID) {
    const PendingWork pending;
    QString sPicturePath;
    if (!sPictureCameraID.isEmpty()) sPicturePath = co_await Snapshot::GetLastSnapshotFileAsync(sPictureCameraID);
    co_await RunOnWorker([&] {
        const QByteArray icon = IconOf(sPicturePath);
        icon.isEmpty() ? Launchers::Write(launcher, Logo(), "svg") : Launchers::Write(launcher, icon, "png");
    });
}
