#pragma once

#include <map>

#include <QtQml/qqml.h>
#include <QUrl>

#include "controls/ObservableObject.h"
#include "core/Dialogs.h"

/// The state of one of the window's dialogs.
class DialogSlot : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(bool bOpen READ IsOpen NOTIFY changed)
    Q_PROPERTY(QString sTitle READ Title NOTIFY changed)
    Q_PROPERTY(QString sMessage READ Message NOTIFY changed)
    Q_PROPERTY(QStringList buttons READ Buttons NOTIFY changed)

public:
    ~DialogSlot() override { _answer.Set(-1); }

    Task<int> ShowAsync(DialogRequest request, CancelToken hide);
    Q_INVOKABLE void answer(int iButton);

    bool IsOpen() const { return _bOpen; }
    QString Title() const { return _request.sTitle; }
    QString Message() const { return _request.sMessage; }
    QStringList Buttons() const { return _request.buttons; }

private:
    bool _bOpen = false;
    DialogRequest _request;
    Completion<int> _answer;
};

/// Shows the dialogs and pickers of core/Dialogs.h in the main window.
class WindowDialogs : public ObservableObject, public DialogHost {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dialogs)
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(DialogSlot* message READ Message CONSTANT)
    Q_PROPERTY(DialogSlot* question READ Question CONSTANT)
    Q_PROPERTY(bool bPicking MEMBER _bPicking NOTIFY changed)
    Q_PROPERTY(QVariantMap picker MEMBER _picker NOTIFY changed)

public:
    WindowDialogs();
    ~WindowDialogs() override;

    Task<int> ShowDialogAsync(Kind kind, DialogRequest request, CancelToken hide) override;
    void ShowFlyout(const QString& sMessage) override { emit flyoutRequested(sMessage); }
    Task<QString> PickAsync(PickerRequest request) override;

    /// Ends the open picker; an empty address cancels it.
    Q_INVOKABLE void picked(const QUrl& url);

    DialogSlot* Message() const { return _message.get(); }
    DialogSlot* Question() const { return _question.get(); }
    bool IsPicking() const { return _bPicking; }
    bool IsAnyOpen() const { return _message->IsOpen() || _question->IsOpen() || _bPicking; }

signals:
    void flyoutRequested(const QString& sMessage);

private:
    const std::shared_ptr<DialogSlot> _message = std::make_shared<DialogSlot>();
    const std::shared_ptr<DialogSlot> _question = std::make_shared<DialogSlot>();

    bool _bPicking = false;
    QVariantMap _picker;
    Completion<QString> _pick;
    std::map<QString, QString> _lastFolders;  // by the pickers' settings identifier
};
