/*
 * Lets the user pick a configuration file, reads it on a worker and hands the bytes with the file
 * name to the importer, then shows which cameras were added. PickAndImportAsync covers choosing
 * the file and ImportAsync everything after it, each with its own handling of errors. Reading is
 * lenient: a file that breaks off midway still yields the bytes before the break, and the importer
 * judges them.
 */
#include "pages/settings/transfer/CameraImport.h"

#include <QFile>
#include <QFileInfo>

#include "cameras/list/Import.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "core/Text.h"

using Utility::ShowMessageAsync;

namespace {

/// Tens of thousands of cameras fit. A larger file is something else under a wrong name.
constexpr qsizetype kMaxFileSize = 256 << 20;
/// The names that a message lists; a list may hold thousands.
constexpr qsizetype kNamesShown = 10;

// Judges by the path alone: a folder or file name containing "OneDrive" in any case adds the hint.
QString UnreadableFileText(const QString& sPath) {
    const bool bOneDrive =
        sPath.contains("skydrive", Qt::CaseInsensitive) || sPath.contains("onedrive", Qt::CaseInsensitive);
    return QString("Unable to read the selected file") + (bOneDrive ? " from your OneDrive" : "") +
           ".  Could you verify the file by checking if you can copy it to another location?";
}

/// The bytes up to the end of the file, or up to a failure to read, which is logged. Throws when it cannot be opened.
QByteArray ReadAsFarAsPossible(const QString& sPath) {
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) throw Error(ErrorKind::IO, file.errorString() + ": " + sPath);
    QByteArray content;
    for (;;) {
        const QByteArray piece = file.read(qsizetype{1} << 20);
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError) PCLUtility::AddLog("Reading stopped: " + file.errorString());
            // Reached at the end of the file and after a read error alike; if the very first piece
            // fails, the result is empty and the caller reports that there is no data.
            return content;
        }
        content += piece;
        // Checked after each piece of 1 MiB, so reading stops soon after the limit instead of
        // loading a huge file whole. Exactly 256 MiB passes; one byte more throws.
        if (content.size() > kMaxFileSize) throw Error(ErrorKind::InvalidData, "The file is too large: " + sPath);
    }
}

/// The first names of a text of lines, and how many more there are.
QString Screenful(const QString& sNames) {
    QStringList names = sNames.split(NL, Qt::SkipEmptyParts);
    // Empty lines are not counted, so a trailing line break does not add a name. Ten names come
    // back unchanged; twelve become the first ten and "and 2 more".
    if (names.size() <= kNamesShown) return sNames;
    const auto iMore = names.size() - kNamesShown;
    names.resize(kNamesShown);
    return names.join(NL) + NL + QString("and %1 more").arg(iMore);
}

}  // namespace

Task<> CameraImport::PickAndImportAsync() {
    // Declared outside the try block so that the handler can still look at the path; it is empty
    // if the picker itself failed.
    QString sPath;
    try {
        sPath = co_await Utility::PickAsync({.extensions = {".config3", ".config4", ".config5"}});
        const QString sName = QFileInfo(sPath).fileName();
        // A cancelled picker gives an empty path and so an empty name, which ends the import
        // without a message.
        if (sName.isEmpty()) co_return;
        if (sName.size() < 4) co_return ShowMessageAsync("The file name seems to be incorrect: " + sName);
        co_await ImportAsync(sPath);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::IO) co_return ShowMessageAsync(UnreadableFileText(sPath));
        ShowMessageAsync("An error occurred in reading the configuration file: " + MessageOf(ex));
        PCLUtility::AddLog("Exception in btImport_Click()." + NL + MessageOf(ex));
    }
}

// The path is taken by value, so the coroutine owns a copy that stays valid while the worker reads
// from it.
Task<> CameraImport::ImportAsync(QString sPath) {
    const QString sName = QFileInfo(sPath).fileName();
    try {
        const QByteArray content = co_await RunOnWorker([&] { return ReadAsFarAsPossible(sPath); });
        if (content.isEmpty()) co_return ShowMessageAsync("No import data has been found.");

        const auto result = co_await IPCameraUtility::AddDeviceFromEncryptedDeviceDictionary(content, sName);
        // sText has two roles: the reason after a failure, and the names of the added cameras
        // after a success, where empty means that none were new.
        if (!result.bSucceeded) co_return ShowMessageAsync(result.sText);
        ShowMessageAsync(result.sText.isEmpty()
                             ? "No new devices have been found."
                             : "The following devices have been imported:" + NL + Screenful(result.sText));
    } catch (const std::exception& ex) {
        // A file that cannot be opened arrives here as IO and is logged and shown with its reason;
        // one that is too large is InvalidData and takes the other branch.
        if (KindOf(ex) == ErrorKind::IO) {
            PCLUtility::AddLogEx(ex);
            ShowMessageAsync(XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") +
                             NL + MessageOf(ex));
        } else {
            ShowUnexpectedFailure("Exception from ImportAsync(). File name: " + sName, ex);
        }
    }
}
