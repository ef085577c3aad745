/*
 * Keeps the state of a file and folder picker and turns the user's steps into one path.
 * `PickAsync` opens it and waits on a completion that `finish` sets; `activate` and `commit` lead
 * there through the folder and name chosen. Folders are listed on a worker, so a listing can
 * arrive after the user has moved on.
 */
#include "controls/shell/FilePicker.h"

#include <QStandardPaths>

#include "core/Strings.h"

namespace {

// `Computer` names no folder, so like a folder that is missing on disk it falls back to the home
// folder.
QDir StartFolder(PickerRequest::Location location) {
    QString sFolder;
    switch (location) {
        using enum PickerRequest::Location;
        case Documents: sFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
        case Pictures: sFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); break;
        case Videos: sFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); break;
        case Computer: break;
    }
    return QFileInfo(sFolder).isDir() ? QDir(sFolder) : QDir::home();
}

}  // namespace

Task<QString> FilePicker::PickAsync(PickerRequest request) {
    if (_bOpen) co_return QString();

    _request = std::move(request);
    const auto last = _lastFolders.find(_request.sSettingsIdentifier);
    _folder = last != _lastFolders.end() ? last->second : StartFolder(_request.startLocation);
    // A slash would make the name a path: "a/b.txt" becomes "a_b.txt".
    _sName = QString(_request.sSuggestedName).replace('/', '_');
    // A fresh completion for each pick; the local copy is the one awaited, whatever the member
    // holds later.
    const auto pick = _pick = {};
    Set(_bOpen, true);
    Detach(ListAsync());
    co_return co_await pick.WaitAsync();
}

// The folder is remembered only for a pick that gave a path, so cancelling leaves the next
// starting folder as it was.
void FilePicker::finish(const QString& sPath) {
    if (!sPath.isEmpty() && !_request.sSettingsIdentifier.isEmpty())
        _lastFolders[_request.sSettingsIdentifier] = _folder;
    _pick.Set(sPath);
    Set(_bOpen, false);
}

void FilePicker::activate(const QString& sPath) {
    // An absolute path replaces the current folder, and ".." is resolved: from "/a/b" it leads to
    // "/a".
    const QFileInfo entry(QDir::cleanPath(_folder.absoluteFilePath(sPath)));
    if (entry.isDir()) {
        _folder.setPath(entry.canonicalFilePath());
        // A file chosen for opening belongs to the folder just left, while a name for saving is
        // kept from folder to folder.
        if (!AsksName()) _sName.clear();
    } else if (entry.isFile()) {
        _sName = entry.fileName();
        // Choosing a file in the folder already shown changes only the name, so no new listing is
        // needed.
        if (entry.path() == _folder.path()) return emit changed();
        _folder = entry.dir();
    }
    emit changed();
    Detach(ListAsync());
}

void FilePicker::commit() {
    if (_request.kind == PickerRequest::Kind::Folder) return finish(Folder());
    if (_sName.isEmpty()) return;
    if (!AsksName()) return finish(_folder.filePath(_sName));

    // With the extensions ".jpg" and ".png", "photo" is saved as "photo.jpg" and "photo.png" stays
    // as it is. With no extensions the pattern "*" matches every name and nothing is added.
    const bool bHasExtension = QDir::match(Patterns(), QFileInfo(_sName).fileName());
    Detach(SaveAsync(_folder.filePath(bHasExtension ? _sName : _sName + _request.extensions.value(0))));
}

QString FilePicker::CommitText() const {
    if (!_request.sCommitText.isEmpty()) return _request.sCommitText;
    return AsksName() ? XRUtils::GetString("save") : XRUtils::GetString("open");
}

QString FilePicker::TypeText() const {
    if (_request.extensions.isEmpty()) return _request.sTypeName;
    return (_request.sTypeName + " (" + Patterns().join(' ') + ')').trimmed();
}

// ".jpg" and ".png" give "*.jpg" and "*.png"; no extensions give "*".
QStringList FilePicker::Patterns() const {
    return ('*' + _request.extensions.join(" *")).split(' ');
}

Task<> FilePicker::ListAsync() {
    // Keeps the picker alive until the worker is done.
    const auto self = shared_from_this();
    const auto sFolder = Folder();
    // `AllDirs` lists folders whatever the patterns say, so the user can still walk through them
    // while files are filtered.
    const auto filter = QDir::AllDirs | QDir::NoDotAndDotDot |
                        (_request.kind == PickerRequest::Kind::Folder ? QDir::Dirs : QDir::Files);
    const auto names = co_await RunOnWorker([=, patterns = Patterns()] {
        QStringList found;
        for (const auto& entry : QDir(sFolder).entryInfoList(patterns, filter, QDir::DirsFirst | QDir::IgnoreCase)) {
            found << entry.fileName() + (entry.isDir() ? "/" : "");
        }
        return found;
    });
    // The user has gone to another folder meanwhile, whose own listing fills the entries.
    if (sFolder != Folder()) co_return;
    _entries = names;
    emit entriesChanged();
}

Task<> FilePicker::SaveAsync(QString sPath) {
    const auto self = shared_from_this();
    // An existing file needs a confirmation. If it is refused, the pick is not finished and the
    // picker stays open for another name.
    const bool bMayWrite =
        !QFileInfo::exists(sPath) || co_await Utility::ShowConfirmationDialogAsync(
                                         QFileInfo(sPath).fileName(), XRUtils::GetString("replace_the_existing_file_"),
                                         XRUtils::GetString("ok"), XRUtils::GetString("cancel"));
    if (bMayWrite) finish(sPath);
}
