#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "cameras/NVTType.h"
#include "platform/Task.h"

class ByteSource;
class ONVIFDevice;
class SimpleLogger;

/// Why a camera gave no snapshot, where the user can put it right. A fetch that is given one fills it in.
struct SnapshotRefusal {
    QString sText;              ///< For the user; empty while there is none.
    bool bCredentials = false;  ///< The camera refused the user name or password.
};

/// Still pictures of cameras: fetching them, keeping the two newest of each camera as thumbnails, and, as an object,
/// the record from which a pinned tile refreshes its picture without the camera list.
///
/// Empty bytes stand for no picture. Unless an operation says otherwise it logs or reports its failures and does not
/// throw them. Call them on the UI thread; decoding and file work go to workers.
struct Snapshot {
    // The tile record (TileRecord.cpp). File names are those of files directly in the local folder.

    QString sID;  ///< The camera's identifier, which names its thumbnails.
    QString sName;
    QString sURL;
    QString sUserName;
    QString sPassword;

    /// Writes this record, with its password protected.
    Task<> SaveAsync(QString sFileName) const;
    /// Reads a record; one in the older XML form is converted.
    static Task<std::optional<Snapshot>> GetSnapshotAsync(QString sFileName);
    static Task<> DeleteSnapshotFileAsync(QString sFileName);

    /// Fetches a picture and stores it as the camera's thumbnail. False without a picture; throws when `sURL` is
    /// malformed.
    Task<bool> UpdateSnapshot() const;
    /// The picture at the address of the record in that file.
    static Task<QByteArray> GetSnapshotDataAsync(QString sFileName);

    // Fetching (Fetch.cpp).

    /// The picture at an HTTP address. A small HTML page is followed to the image that it names.
    static Task<QByteArray> GetSnapshotTupleAsync(QUrl uri, QString sUserName, QString sPassword,
                                                  std::shared_ptr<SnapshotRefusal> refusal = {});
    /// The same; with `bFinal` the answer is taken as it is.
    static Task<QByteArray> GetSnapshotDataAsync(QUrl uri, QString sUserName, QString sPassword, bool bFinal);
    /// The same for an answer that is open already.
    static Task<QByteArray> GetImageFromStream(QUrl uri, QString sUserName, QString sPassword, bool bFinal,
                                               std::shared_ptr<ByteSource> stream);

    /// The picture at the device's snapshot address, which is asked for and remembered if need be. Its steps go to
    /// `sl`, which must outlive the task. Throws when the address is malformed.
    static Task<QByteArray> TakeONVIFSnapshotAsync(std::shared_ptr<ONVIFDevice> od, QString sUserName,
                                                   QString sPassword, SimpleLogger& sl,
                                                   std::shared_ptr<SnapshotRefusal> refusal = {});

    // Thumbnails (Thumbnails.cpp).

    static constexpr char SNAPSHOTS_FOLDER_NAME[] = "snapshots";

    /// Stores an encoded picture, at most `iWidthNew` wide, as "<sID>-last.jpg"; the one before becomes
    /// "<sID>-prior.jpg". The picture is dropped while another one is being stored for `sID`.
    static Task<> SaveSnapShot(QByteArray abSnapshot, int iWidthNew, QString sID);
    /// The path of "<sID>-last.jpg", or a null text when there is no such file.
    static Task<QString> GetLastSnapshotFileAsync(QString sID);
    /// Starts deleting a camera's thumbnails.
    static void CleanSnapshotFiles(const QString& sUID);

    /// Encodes rows of 8-bit blue, green, red and (ignored) alpha that begin `iBytesPerLine` apart, or one right after
    /// the other when that is 0. Throws when pixels are missing.
    static Task<QByteArray> BgraToJpegAsync(QByteArray bgra, int width, int height, qsizetype iBytesPerLine = 0);
};

namespace IPCameraUtility {

/// A picture from `uri`, as `GetCameraSnapshotURL` gave it for a camera of that kind; empty when there is none.
Task<QByteArray> GetSnapshotAsync(QUrl uri, QString sUserName, QString sPassword, NVTType nvtType,
                                  std::shared_ptr<SnapshotRefusal> refusal = {});

}  // namespace IPCameraUtility
