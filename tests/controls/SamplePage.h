#pragma once

#include "controls/Commands.h"
#include "controls/Frame.h"
#include "controls/panels/UserControlMediaFileToastNotification.h"

/// A page with one of each control, for the tests of the frame and the controls.
class SamplePage : public Page {
    Q_OBJECT
    Q_PROPERTY(QString sName MEMBER sName NOTIFY changed)
    Q_PROPERTY(int iChoice MEMBER iChoice NOTIFY changed)
    Q_PROPERTY(bool bOn MEMBER bOn NOTIFY changed)
    Q_PROPERTY(UserControlMediaFileToastNotification* toast READ Toast CONSTANT)

public:
    static PageTable Table() {
        const auto type = PageType::Of<SamplePage>("Tests/SampleScreen.qml");
        return {{PageId::MainPage, type}, {PageId::About, type}, {PageId::Share, type}};
    }

    /// An `AsyncEvent` as the parameter holds the arrival up, after which the page goes on to `PageId::Share`.
    Task<> OnNavigatedTo(NavigationEvent event) override {
        arrival = event;
        if (const auto* gate = std::any_cast<AsyncEvent>(&event.parameter)) {
            co_await gate->WaitAsync();
            Set(sName, "late");
            CustomizeTitleBar("late");
            Navigate(PageId::Share);
        }
    }

    Q_INVOKABLE void btSave_Click() {
        const auto save = [&] {
            if (sName.isEmpty()) throw Error(ErrorKind::InvalidArgument, "No name.");
            sSaved = sName;
        };
        RunCommand(save, "Exception from btSave_Click():");
    }

    UserControlMediaFileToastNotification* Toast() { return &_toast; }

    NavigationEvent arrival;
    QString sName;
    QString sSaved;
    int iChoice = 1;
    bool bOn = true;

private:
    UserControlMediaFileToastNotification _toast;
};
