#include "pages/home/tiles/TileRefresh.h"

#include <QFileInfo>
#include <QLocale>

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/Log.h"
#include "core/Network.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "platform/FileSystem.h"
#include "platform/TcpConnection.h"
#include "platform/logins/LogInRefusals.h"

namespace TileRefresh {
namespace {

/// An answer this small is an error text, not a picture.
constexpr qsizetype kLargestNonPicture = 1024;
constexpr int kStoredWidth = 600;
constexpr auto kOnlineTestLimit = 1000ms;

struct StoredPicture {
    QImage bmp;  // null when the file is empty or damaged
    QDateTime dtWritten;
};

Task<> DisplayDeviceSnapshotAsync(std::shared_ptr<DeviceItem> di) {
    if (di->IsAddTile()) co_return;
    try {
        const QString sFile = co_await Snapshot::GetLastSnapshotFileAsync(di->sGID());
        if (sFile.isEmpty()) co_return PCLUtility::AddLog("Snapshot file is null for " + di->sName());

        const StoredPicture picture = co_await RunOnWorker([&] {
            return StoredPicture{QImage::fromData(FileSystem::ReadFile(sFile)), QFileInfo(sFile).lastModified()};
        });
        if (picture.bmp.isNull()) co_return;
        di->SetPicture(picture.bmp);
        di->SetStatus(QLocale().toString(picture.dtWritten, QLocale::ShortFormat));

        // The picture grows for a moment, which shows that it is new even when the scene has not changed.
        di->SetImageMargin(-10);
        co_await Delay(300ms);
        di->SetImageMargin(1);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::Denied) {
            PCLUtility::AddLog("UnauthorizedAccessException in  DisplayDeviceSnapshot()");
        } else {
            PCLUtility::AddLogEx(ex);
        }
    }
}

Task<QByteArray> FetchAsync(std::shared_ptr<NVTInfo> ni, SimpleLogger& sl, std::shared_ptr<SnapshotRefusal> refusal) {
    if (ni->mvtTye == NVTType::ONVIF) {
        co_return co_await Snapshot::TakeONVIFSnapshotAsync(ni->onvifDevice, ni->sUserName, ni->sPassword, sl, refusal);
    }
    const QUrl uri = co_await IPCameraUtility::GetCameraSnapshotURL(ni);
    if (uri.isEmpty()) {
        sl.AddLog("Snapshot URL is not available for " + ni->sName);
        co_return {};
    }
    sl.AddLog("Updating snapshot for " + ni->sName + "  URL:" + uri.toString());
    co_return co_await IPCameraUtility::GetSnapshotAsync(uri, ni->sUserName, ni->sPassword, ni->mvtTye, refusal);
}

/// Whether the bytes are a picture, which shows that the camera is there. `sSource` is where the camera took its
/// pictures from when they were asked for.
Task<bool> StoreAsync(std::shared_ptr<NVTInfo> ni, QByteArray abImage, QString sSource, SimpleLogger& sl) {
    if (abImage.size() <= kLargestNonPicture) {
        sl.AddLog("Obtaining a snapshot failed.");
        co_return false;
    }
    try {
        sl.AddLog("Retrieving snapshot succeeded for " + ni->sName);
        // A camera that was deleted while it answered must not get its files back, nor one edited to take its
        // pictures from elsewhere the picture of the old place.
        const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
        const auto listed = dictDevice->Find(ni->gID);
        if (listed && IPCameraUtility::PictureSourceOf(*listed) == sSource)
            co_await Snapshot::SaveSnapShot(abImage, kStoredWidth, ni->sID());
        co_return true;
    } catch (const std::exception& ex) {
        sl.AddLog("Updating snapshot exception for " + ni->sName + " Exception: " + MessageOf(ex));
        Utility::LogOrReport("Error in GetSnapshot():", ex);
        co_return false;
    }
}

Task<bool> IsOnlineAsync(QString sAddress, SimpleLogger& sl) {
    const auto [sHost, port] = OnlineTestTarget(sAddress);
    try {
        TcpConnection probe;
        co_await probe.ConnectAsync(sHost, port, kOnlineTestLimit, TcpConnection::Security::None,
                                    QAbstractSocket::IPv4Protocol);
        co_return true;
    } catch (const Error&) {
        sl.AddLog("Online status checking failed with " + sAddress);
        co_return false;
    }
}

}  // namespace

std::pair<QString, quint16> OnlineTestTarget(const QString& sAddress) {
    const QUrl uri(sAddress.contains("://") ? sAddress.trimmed() : "http://" + sAddress.trimmed());
    if (uri.host().isEmpty()) throw Error(ErrorKind::InvalidArgument, "The camera's address names no host.");
    const int iDefaultPort = uri.scheme() == "rtsp" ? 554 : uri.scheme() == "https" ? 443 : 80;
    return {uri.host(), static_cast<quint16>(uri.port() >= 1 ? uri.port() : iDefaultPort)};
}

Task<> GetSnapshotAndUpdateTile(std::shared_ptr<DeviceItem> di) {
    SimpleLogger sl("GetSnapshot()");
    try {
        if (di->ni->sAddress.isNull()) {
            di->SetStatus("LEGACY");
            di->SetReachable(false);
        } else if (const QString sRefused = CredentialRefusals::OfSomePath(*di->ni); !sRefused.isNull()) {
            // A snapshot would need the same credentials, perhaps at a service that has refused them; whether the
            // camera is there needs none.
            sl.AddLog("Not asking " + di->sName() + " for a snapshot: " + sRefused);
            di->SetNotice(sRefused);
            di->SetReachable(co_await IsOnlineAsync(di->ni->sAddress, sl));
        } else {
            const auto refusal = std::make_shared<SnapshotRefusal>();
            const QString sSource = IPCameraUtility::PictureSourceOf(*di->ni);
            const QByteArray abImage = co_await FetchAsync(di->ni, sl, refusal);
            // The camera's other paths count their refused log-ins with these, and all stop at the same count.
            if (refusal->bCredentials && LogInRefusals::IsHeldBack(CredentialRefusals::LogInOf(*di->ni))) {
                CredentialRefusals::Note(*di->ni, refusal->sText);
            }
            if (!refusal->sText.isEmpty()) {
                // It answered, and the tile tells what the user can do about it.
                di->SetNotice(refusal->sText);
                di->SetReachable(true);
                co_return PCLUtility::AddLog(sl.GetLog());
            }
            bool bReachable = co_await StoreAsync(di->ni, abImage, sSource, sl);
            Detach(DisplayDeviceSnapshotAsync(di));
            sl.AddLog("Displaying snapshot succeeded for " + di->sName());
            if (!bReachable) bReachable = co_await IsOnlineAsync(di->ni->sAddress, sl);
            di->SetReachable(bReachable);
        }
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    PCLUtility::AddLog(sl.GetLog());
}

Task<> IntialTileImageUpdateAsync(DeviceItemList::Items items, CancelToken stop) {
    try {
        for (const auto& di : items) {
            if (stop.IsCancelled()) break;
            Detach(DisplayDeviceSnapshotAsync(di));
            co_await Delay(100ms, stop);
        }
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from IntialTileImageUpdateAsync():", ex);
    }
}

Task<> UpdateTilesAsync(std::shared_ptr<const DeviceItemList> listDeviceItems, CancelToken stop) {
    QString sProgress = "UpdateTilesAsync() started.";
    try {
        const std::chrono::seconds interval{Utility::GetOrSetDefaultSettingValue(
            Utility::HasLANConnection() ? Settings::WiFiTileUpdateInterval : Settings::CellularTileUpdateInterval)};
        sProgress += QString(" Tile update interval: %1 seconds.").arg(interval.count());
        if (interval == 0s) co_return;
        if (interval < 0s) throw Error(ErrorKind::InvalidArgument, "The tile update interval is negative.");

        for (int index = 0; !stop.IsCancelled();) {
            const auto di = listDeviceItems->At(index++);
            if (!di || di->IsAddTile()) {
                index = 0;
            } else if (di->IsPending()) {
                continue;
            } else {
                Detach(GetSnapshotAndUpdateTile(di));
            }
            co_await Delay(Scaled(interval), stop);
        }
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in UpdateTilesAsync(). " + NL + sProgress, ex);
    }
}

}  // namespace TileRefresh
