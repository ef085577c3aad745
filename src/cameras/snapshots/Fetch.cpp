#include <QDeadlineTimer>
#include <QRegularExpression>

#include "cameras/NVTUtility.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "streaming/mjpeg/HTTPStream.h"
#include "streaming/mjpeg/MJPEG.h"

namespace {

constexpr qsizetype kSmallestFrame = 100;
/// A shorter answer may be a web page around the picture.
constexpr qsizetype kHtmlCheckLimit = 2000;
constexpr int kPlainHttpPort = 80;

// A snapshot address can turn out to be an endless stream, fast or slow.
constexpr qsizetype kLargestPicture = qsizetype{64} * 1024 * 1024;
constexpr auto kLongestDownload = 120s;
constexpr auto kLongestStall = 20s;

Task<QByteArray> ReadPictureAsync(std::shared_ptr<ByteSource> stream) {
    const QDeadlineTimer deadline(Scaled(kLongestDownload));
    QByteArray picture;
    for (;;) {
        const QByteArray piece = co_await stream->ReadAsync(kLargestPicture);
        if (piece.isEmpty()) co_return picture;
        picture += piece;
        if (picture.size() > kLargestPicture) throw Error(ErrorKind::InvalidData, "The snapshot is too large.");
        if (deadline.hasExpired()) throw Error(ErrorKind::TimedOut, "The snapshot does not end.");
    }
}

/// The first `src="..."` of a web page; null when there is none.
QString ImageAddressIn(const QByteArray& page) {
    static const QRegularExpression source(
        QStringLiteral(R"re(src\s*?=\s*?"(?<src>.+?)")re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return source.match(QString::fromUtf8(page)).captured("src");
}

using Refusal = std::shared_ptr<SnapshotRefusal>;

/// `bDigestOnly`: the address replaces one on HTTPS, so the password may only be given to a Digest challenge.
Task<QByteArray> FetchAsync(QUrl uri, QString sUserName, QString sPassword, bool bFinal, bool bDigestOnly,
                            Refusal refusal);

Task<QByteArray> ImageFromStreamAsync(QUrl uri, QString sUserName, QString sPassword, bool bFinal,
                                      std::shared_ptr<ByteSource> stream, bool bDigestOnly, Refusal refusal) {
    try {
        // The connection is let go before the next is made: some cameras serve one at a time.
        QByteArray answer = co_await ReadPictureAsync(std::move(stream));
        if (bFinal || answer.size() >= kHtmlCheckLimit || answer.startsWith("\xFF\xD8")) co_return answer;
        const QString sSource = ImageAddressIn(answer);
        if (sSource.isNull()) co_return answer;

        const QUrl image = uri.resolved(QUrl(sSource));
        if (!Http::IsWebAddress(image)) throw Error(ErrorKind::InvalidData, "The page's image has no web address.");
        const bool bSameHost = image.host() == uri.host();
        const bool bLeavesHttps = uri.scheme() == "https" && image.scheme() != "https";
        co_return co_await FetchAsync(image, bSameHost ? sUserName : "", bSameHost ? sPassword : "", true,
                                      bDigestOnly || bLeavesHttps, refusal);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData) {
            PCLUtility::AddLogEx(ex);
        } else {
            Utility::LogOrReport("Exception from GetImageFromStream():", ex);
        }
    }
    co_return {};
}

Task<QByteArray> FetchAsync(QUrl uri, QString sUserName, QString sPassword, bool bFinal, bool bDigestOnly,
                            Refusal refusal) {
    if (uri.isEmpty()) co_return {};
    try {
        PCLUtility::AddLog("Taking a snapshot with URI: " + uri.toString());
        const auto answer = co_await HTTPStream::GetHTTPStreamAsync(
            uri, sUserName, sPassword, {.readTimeout = Scaled(kLongestStall), .bDigestOnly = bDigestOnly});
        if (answer->stream) {
            co_return co_await ImageFromStreamAsync(uri, sUserName, sPassword, bFinal, std::move(answer->stream),
                                                    bDigestOnly, refusal);
        }
        if (refusal && (answer->bCredentialsRefused || answer->bBasicRefused || answer->bCredentialsUnanswered)) {
            *refusal = {.sText = answer->sError, .bCredentials = answer->bCredentialsRefused};
        }
        PCLUtility::AddLog("Failed to get HTTPStream for: " + uri.toString());
    } catch (const std::exception& ex) {
        PCLUtility::AddLog(MessageOf(ex) + " sURL:" + uri.toString());
        if (KindOf(ex) != ErrorKind::InvalidArgument) Utility::LogOrReport("Exception in getting a snapshot: ", ex);
    }
    co_return {};
}

Task<QByteArray> GetFirstFrameAsync(QUrl uri, QString sUserName, QString sPassword, Refusal refusal) {
    QByteArray picture;
    const CancelToken bClose;
    bool bRefused = false;
    bool bUnanswered = false;
    const auto take = [&](const QByteArray& frame, const QString& sError, std::int64_t) {
        if (!bClose.IsCancelled() && frame.size() >= kSmallestFrame) picture = frame;
        if ((bRefused || bUnanswered) && refusal) *refusal = {.sText = sError, .bCredentials = bRefused};
        // The stream's fallback from HTTPS met only Basic, and the tile tells why as the view does.
        if (!bRefused && refusal && frame.isEmpty() &&
            sError == XRUtils::GetString("the_password_was_not_sent_in_the_clear_")) {
            *refusal = {.sText = sError, .bCredentials = false};
        }
        bClose.Cancel();
    };
    co_await MJPEG::StreamMjpeg(
        uri, sUserName, sPassword, take, bClose, [&] { bRefused = true; }, {}, [&] { bUnanswered = true; });
    co_return picture;
}

/// Cameras report an HTTPS address although they serve their pictures as plain HTTP, on their ONVIF port.
Task<QByteArray> RetryOnONVIFPortAsync(std::shared_ptr<ONVIFDevice> od, QUrl uri, QString sUserName, QString sPassword,
                                       SimpleLogger& sl, Refusal refusal) {
    // A device that has only Media 2 is reached under the same host and port.
    const QString sMediaAddress = od->sMediaServiceXAddr();
    const QString sBase = sMediaAddress.isEmpty() ? NVTUtility::GetDeviceServiceUrl(od->sAddress)
                                                  : NVTUtility::GetCorrectedONVIFHTTPUrl(od->sAddress, sMediaAddress);
    const int iPort = QUrl(sBase).port(kPlainHttpPort);
    if (iPort == kPlainHttpPort) {
        sl.AddLog(
            "HTTPS snapshot URI failed. Its HTTP version with the regular port 80 has been tried to no avail."
            "ONVIF port is the regular HTTP port, so no further action.");
        co_return {};
    }

    uri.setScheme("http");
    uri.setPort(iPort);
    QByteArray picture;
    try {
        picture = co_await FetchAsync(uri, sUserName, sPassword, false, true, refusal);
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Retrieving JPEG snapshot by GetSnapshotAsync() error: ", ex);
    }
    sl.AddLog((picture.isEmpty()
                   ? "Tried the HTTP version of the snapshot URL with the ONVIF port, but still failed. "
                   : "Succeeded in using the HTTP version of the snapshot URL after the original URL failed. ") +
              uri.toString());
    co_return picture;
}

}  // namespace

Task<QByteArray> IPCameraUtility::GetSnapshotAsync(QUrl uri, QString sUserName, QString sPassword, NVTType nvtType,
                                                   std::shared_ptr<SnapshotRefusal> refusal) {
    switch (nvtType) {
        case NVTType::LEGACY:
        case NVTType::ONVIF:
        case NVTType::RTSP: co_return co_await Snapshot::GetSnapshotTupleAsync(uri, sUserName, sPassword, refusal);
        case NVTType::MJPEG:
        case NVTType::QUARNEL: co_return co_await GetFirstFrameAsync(uri, sUserName, sPassword, refusal);
    }
    Utility::LogMessageJsonAsync("Unknown NTVType in GetSnapshot(): " + ToString(nvtType));
    co_return {};
}

Task<QByteArray> Snapshot::GetSnapshotTupleAsync(QUrl uri, QString sUserName, QString sPassword,
                                                 std::shared_ptr<SnapshotRefusal> refusal) {
    try {
        co_return co_await FetchAsync(uri, sUserName, sPassword, false, false, refusal);
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Retrieving JPEG snapshot by GetSnapshotAsync() error: ", ex);
    }
    co_return {};
}

Task<QByteArray> Snapshot::GetSnapshotDataAsync(QUrl uri, QString sUserName, QString sPassword, bool bFinal) {
    return FetchAsync(std::move(uri), std::move(sUserName), std::move(sPassword), bFinal, false, {});
}

Task<QByteArray> Snapshot::GetImageFromStream(QUrl uri, QString sUserName, QString sPassword, bool bFinal,
                                              std::shared_ptr<ByteSource> stream) {
    return ImageFromStreamAsync(std::move(uri), std::move(sUserName), std::move(sPassword), bFinal, std::move(stream),
                                false, {});
}

Task<QByteArray> Snapshot::TakeONVIFSnapshotAsync(std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                                                  SimpleLogger& sl, std::shared_ptr<SnapshotRefusal> refusal) {
    if (!od) {
        sl.AddLog("si.ni.onvifDevice is null. Strange.");
        co_return {};
    }
    if (od->sSnapshotUri().trimmed().isEmpty()) {
        od->SetSnapshotUri({});  // blanks would count as an address, and the device would not be asked
        if (const QUrl reported = co_await od->GetSnapshotUri(sUserName, sPassword); !reported.isEmpty()) {
            od->SetSnapshotUri(reported.toString(QUrl::FullyEncoded));
        } else {
            sl.AddLog("Snapshot is not supported by this ONVIF device.");
        }
    }
    if (od->sSnapshotUri().isEmpty()) {
        sl.AddLog("Unable to obtain a snapshot URI.");
        co_return {};
    }

    const QUrl uri = ParseSnapshotAddress(od->sSnapshotUri());
    if (QByteArray picture = co_await GetSnapshotTupleAsync(uri, sUserName, sPassword, refusal); !picture.isEmpty()) {
        sl.AddLog("The snapshot URL succeeded. " + uri.toString());
        co_return picture;
    }
    if (refusal && refusal->bCredentials) co_return {};  // the same credentials would be refused on another port
    if (uri.scheme() == "https") co_return co_await RetryOnONVIFPortAsync(od, uri, sUserName, sPassword, sl, refusal);
    sl.AddLog("The snapshot URL failed. This is an HTTP URL, so no further action. " + uri.toString());
    co_return {};
}
