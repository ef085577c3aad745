#pragma once

#include <QString>
#include <QStringList>

#include "platform/Async.h"

struct DialogRequest {
    QString sTitle;
    QString sMessage;
    QStringList buttons;  ///< The last one is the default.
};

struct PickerRequest {
    enum class Kind { OpenFile, SaveFile, Folder };
    enum class Location { Documents, Pictures, Videos, Computer };

    Kind kind = Kind::OpenFile;
    Location startLocation = Location::Documents;
    QString sTypeName;       ///< What the files are called, such as "MP4 Video".
    QStringList extensions;  ///< With their dot. None means any file.
    QString sSuggestedName;
    QString sCommitText;
    QString sSettingsIdentifier;  ///< Pickers that share one open where the last of them was left.
};

/// What puts dialogs on the screen: the window, or a stand-in in a test. Called on the UI thread.
class DialogHost {
public:
    /// A question may lie over a message, but never two of a kind over each other.
    enum class Kind { Message, Question };

    virtual ~DialogHost() = default;

    /// The index of the button pressed; -1 when the dialog was dismissed or `hide` was cancelled.
    virtual Task<int> ShowDialogAsync(Kind kind, DialogRequest request, CancelToken hide) = 0;
    virtual void ShowFlyout(const QString& sMessage) = 0;
    virtual Task<QString> PickAsync(PickerRequest request) = 0;
};

namespace Utility {

/// Without a host, messages are only logged, questions are answered no and nothing is picked.
void SetDialogHost(DialogHost* host);
bool HasDialogHost();

/// Logs `sMessage` and shows it, after the message before it, for at most `fDurationS` seconds. Returns at once and
/// may be called from any thread. A message that has waited 40 s for its turn is dropped.
void ShowMessageAsync(const QString& sMessage, float fDurationS = 60, bool bHasCloseButton = true);

/// Whether a message or a question is showing.
bool IsPopupOpen();

/// True when the user chose `sTrue`. Enter chooses `sFalse`.
Task<bool> ShowConfirmationDialogAsync(QString sTitle, QString sMessage, QString sTrue, QString sFalse);

/// Shows a large text over the page until the user taps beside it.
void ShowMessageFlyout(const QString& sMessage);

/// The path that the user picked, or an empty text. A file picked for saving is not created.
Task<QString> PickAsync(PickerRequest request);

}  // namespace Utility
