#pragma once

#include <QtQml/qqml.h>
#include <QDir>

#include "controls/ObservableObject.h"
#include "core/Dialogs.h"

/// The state of the window's file and folder picker. It is our own because Qt 6.4's cannot be read in a dark theme
/// and replaces a file without asking.
class FilePicker : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(bool bOpen READ IsOpen NOTIFY changed)
    Q_PROPERTY(bool bAsksName READ AsksName NOTIFY changed)
    Q_PROPERTY(bool bCanCommit READ CanCommit NOTIFY changed)
    Q_PROPERTY(QString sCommitText READ CommitText NOTIFY changed)
    Q_PROPERTY(QString sTypeText READ TypeText NOTIFY changed)
    Q_PROPERTY(QString sFolder READ Folder NOTIFY changed)
    Q_PROPERTY(QString sName MEMBER _sName NOTIFY changed)
    Q_PROPERTY(QStringList entries MEMBER _entries NOTIFY entriesChanged)

public:
    ~FilePicker() override { _pick.Set({}); }

    /// Gives an empty text when the user cancels, and at once while another pick is open.
    Task<QString> PickAsync(PickerRequest request);
    /// Ends the pick with that path.
    Q_INVOKABLE void finish(const QString& sPath);

    /// Goes to a folder, given whole or relative to the one shown; a file is chosen. Anything else is ignored.
    Q_INVOKABLE void activate(const QString& sPath);
    Q_INVOKABLE void commit();

    bool IsOpen() const { return _bOpen; }

signals:
    /// The names in the folder: first those of its folders, which end in "/".
    void entriesChanged();

private:
    bool AsksName() const { return _request.kind == PickerRequest::Kind::SaveFile; }
    bool CanCommit() const { return _request.kind == PickerRequest::Kind::Folder || !_sName.isEmpty() || AsksName(); }
    QString CommitText() const;
    QString TypeText() const;
    QString Folder() const { return _folder.path(); }
    QStringList Patterns() const;
    Task<> ListAsync();
    Task<> SaveAsync(QString sPath);

    bool _bOpen = false;
    PickerRequest _request;
    QDir _folder;
    QString _sName;
    QStringList _entries;
    Completion<QString> _pick;
    std::map<QString, QDir> _lastFolders;  // by the pickers' settings identifier
};
