#pragma once

#include <QString>
#include <QUrl>

#include "core/SettingTypes.h"
#include "platform/Task.h"

/// Handing things to the desktop: toasts, the clipboard, other programs. Nothing here throws.
namespace Utility {

/// The names in a toast's launch argument.
inline const QString sOpenImageFileTask = QStringLiteral("sOpenImageFileTask");
inline const QString sImagePathKey = QStringLiteral("sImagePathKey");

/// Shows a notification outside the window, or logs it where the desktop has none. Any thread may call. With
/// `bShowOnlyOnce`, a message that this process has already shown that way is left out.
void ShowToast(const QString& sTitle, const QString& sMessage, const QString& sImageSource = {},
               bool bShowOnlyOnce = false);

/// Any thread with an event loop may call. The user is told of an empty text and of a failure.
Task<> CopyToClipboard(QString sText);

/// Lets the user pass a link on. UI thread.
void SimpleShare(const QString& sTile, const QString& sDescription, const QString& sWebLink);

/// Whether the file manager was opened at the folder. UI thread.
Task<bool> OpenFolderInExplorerAsync(QString captureFolder);

/// Opens an http or https address in the browser; false for any other, since it may come from a device. UI thread.
bool LaunchWebAddress(const QUrl& uri);
/// Opens the address that a setting holds, or tells the user that it is not set. UI thread.
bool LaunchWebAddress(const Setting<QString>& address);
/// Whether an outside address is set. A command that needs one is offered only then.
bool IsAddressSet(const Setting<QString>& address);
/// The request for a review, to an experienced user where there is a page for it.
bool IsReviewOffered();
/// Whether the share page has any command to offer: to recommend the app, review it, send feedback or report cameras.
bool IsSharingOffered();
/// Opens one of the app's own media files in the user's viewer. UI thread.
bool LaunchFile(const QString& sPath);

/// Tells the user that a command needs this setting, which is empty.
void ShowAddressNotSet(const Setting<QString>& address);

}  // namespace Utility
