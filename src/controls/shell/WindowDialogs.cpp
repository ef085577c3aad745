#include "controls/shell/WindowDialogs.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include "core/Strings.h"

namespace {

QString StartFolder(PickerRequest::Location location) {
    QString sFolder;
    switch (location) {
        using enum PickerRequest::Location;
        case Documents: sFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
        case Pictures: sFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); break;
        case Videos: sFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); break;
        case Computer: break;
    }
    return QFileInfo(sFolder).isDir() ? sFolder : QDir::homePath();
}

QVariantMap Describe(const PickerRequest& request, const QString& sFolder) {
    const bool bSave = request.kind == PickerRequest::Kind::SaveFile;
    const auto sPatterns = '*' + request.extensions.join(" *");
    const auto sTypeName = request.sTypeName.isEmpty() ? sPatterns : request.sTypeName;
    return {
        {"bFolder", request.kind == PickerRequest::Kind::Folder},
        {"bSave", bSave},
        {"folder", QUrl::fromLocalFile(sFolder)},
        {"suggestion", QUrl::fromLocalFile(sFolder + '/' + QString(request.sSuggestedName).replace('/', '_'))},
        {"sFilter", sTypeName + " (" + sPatterns + ')'},
        {"sSuffix", request.extensions.value(0).mid(1)},
        {"sCommitText",
         request.sCommitText.isEmpty() ? XRUtils::GetString(bSave ? "save" : "open") : request.sCommitText},
    };
}

}  // namespace

Task<int> DialogSlot::ShowAsync(DialogRequest request, CancelToken hide) {
    _answer.Set(-1);
    const auto answered = _answer = {};
    _request = std::move(request);
    _bOpen = true;
    emit changed();

    const auto onHide = hide.OnCancel([slot = QPointer(this), answered] {
        if (slot && !answered.IsSet()) slot->answer(-1);
    });
    co_return co_await answered.WaitAsync();
}

void DialogSlot::answer(int iButton) {
    _answer.Set(iButton);
    Set(_bOpen, false);
}

WindowDialogs::WindowDialogs() {
    Utility::SetDialogHost(this);
}

WindowDialogs::~WindowDialogs() {
    Utility::SetDialogHost(nullptr);
    _pick.Set({});
}

Task<int> WindowDialogs::ShowDialogAsync(Kind kind, DialogRequest request, CancelToken hide) {
    return (kind == Kind::Message ? _message : _question)->ShowAsync(std::move(request), std::move(hide));
}

Task<QString> WindowDialogs::PickAsync(PickerRequest request) {
    if (_bPicking) co_return QString();

    const auto last = _lastFolders.find(request.sSettingsIdentifier);
    _picker = Describe(request, last != _lastFolders.end() ? last->second : StartFolder(request.startLocation));
    const auto pick = _pick = {};
    Set(_bPicking, true);

    const QPointer self(this);
    const auto sPath = co_await pick.WaitAsync();
    if (!self) co_return QString();
    Set(_bPicking, false);  // not in `picked`, which the dialog that this destroys is still calling
    if (!sPath.isEmpty() && !request.sSettingsIdentifier.isEmpty()) {
        const bool bFolder = request.kind == PickerRequest::Kind::Folder;
        _lastFolders[request.sSettingsIdentifier] = bFolder ? sPath : QFileInfo(sPath).path();
    }
    co_return sPath;
}

void WindowDialogs::picked(const QUrl& url) {
    _pick.Set(url.toLocalFile());
}
