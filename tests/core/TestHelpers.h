#pragma once

#include <gmock/gmock.h>

#include "core/Dialogs.h"
#include "support/ExpectedReports.h"
#include "support/Failures.h"
#include "support/Paths.h"
#include "support/Wait.h"

MATCHER_P(Holds, sPart, "") {
    return arg.contains(sPart);
}

/// Stands in for the window: records each dialog and presses a button at once.
class RecordedDialogs final : public DialogHost {
public:
    RecordedDialogs() { Utility::SetDialogHost(this); }
    ~RecordedDialogs() override { Utility::SetDialogHost(nullptr); }

    /// Waits for the next dialog and gives its text.
    QString Next() {
        return WaitFor([&] { return !texts.isEmpty(); }) ? texts.takeFirst() : "(none)";
    }

    QStringList texts;
    int iButton = 0;

private:
    Task<int> ShowDialogAsync(Kind, DialogRequest request, CancelToken) override {
        texts << request.sMessage;
        co_return int(iButton);
    }
    void ShowFlyout(const QString&) override {}
    Task<QString> PickAsync(PickerRequest) override { co_return QString(); }
};
