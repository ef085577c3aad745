/*
 * Opens the window's dialogs and waits for their answers, as the host that core/Dialogs.h calls.
 */
#include "controls/shell/WindowDialogs.h"

#include <QPointer>

Task<int> DialogSlot::ShowAsync(DialogRequest request, CancelToken hide) {
    // Ends the wait of a dialog still open in this slot, as if it had been dismissed.
    _answer.Set(-1);
    const auto answered = _answer = {};
    _request = std::move(request);
    _bOpen = true;
    emit changed();

    // The slot may be gone by then, and a dialog already answered must not close its successor.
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
}

Task<int> WindowDialogs::ShowDialogAsync(Kind kind, DialogRequest request, CancelToken hide) {
    return (kind == Kind::Message ? _message : _question)->ShowAsync(std::move(request), std::move(hide));
}
