/*
 * Holds the state behind the window's dialogs and connects it to QML. A request goes to one of two
 * slots or to the picker, QML shows what their properties say, and the answer called from QML ends
 * the caller's wait. Messages and questions have separate slots, so one of each can be open
 * together.
 */
#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"
#include "controls/shell/FilePicker.h"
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
    // Lets a caller still waiting go on with -1 when the slot goes away.
    ~DialogSlot() override { _answer.Set(-1); }

    // Gives the value passed to `answer`, or -1 if the dialog is hidden through `hide` or replaced
    // by a newer one in this slot.
    Task<int> ShowAsync(DialogRequest request, CancelToken hide);
    Q_INVOKABLE void answer(int iButton);

    bool IsOpen() const { return _bOpen; }
    QString Title() const { return _request.sTitle; }
    QString Message() const { return _request.sMessage; }
    QStringList Buttons() const { return _request.buttons; }

private:
    bool _bOpen = false;
    DialogRequest _request;
    // Replaced for each dialog, so an earlier caller keeps waiting on its own.
    Completion<int> _answer;
};

/// Shows the dialogs and pickers of core/Dialogs.h in the main window.
class WindowDialogs : public QObject, public DialogHost {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dialogs)
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(DialogSlot* message READ Message CONSTANT)
    Q_PROPERTY(DialogSlot* question READ Question CONSTANT)
    Q_PROPERTY(FilePicker* picker READ Picker CONSTANT)

public:
    WindowDialogs();
    ~WindowDialogs() override;

    Task<int> ShowDialogAsync(Kind kind, DialogRequest request, CancelToken hide) override;
    // A flyout has no answer and no state here; it is only a signal, and does not count in
    // `IsAnyOpen`.
    void ShowFlyout(const QString& sMessage) override { emit flyoutRequested(sMessage); }
    Task<QString> PickAsync(PickerRequest request) override { return _picker->PickAsync(std::move(request)); }

    DialogSlot* Message() const { return _message.get(); }
    DialogSlot* Question() const { return _question.get(); }
    FilePicker* Picker() const { return _picker.get(); }
    // `NavigationKeys` holds back its own navigation while this is true.
    bool IsAnyOpen() const { return _message->IsOpen() || _question->IsOpen() || _picker->IsOpen(); }

signals:
    void flyoutRequested(const QString& sMessage);

private:
    const std::shared_ptr<DialogSlot> _message = std::make_shared<DialogSlot>();
    const std::shared_ptr<DialogSlot> _question = std::make_shared<DialogSlot>();
    // Shared, because the picker's tasks hold on to it with `shared_from_this` during their waits.
    const std::shared_ptr<FilePicker> _picker = std::make_shared<FilePicker>();
};
