#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"

/// The switch that starts the app at log-in. It shows what the user asked for; the desktop's start-up task decides.
class AutoStart : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")
    Q_PROPERTY(bool bAutoStart READ IsOn WRITE SetOn NOTIFY changed)

public:
    AutoStart();

    /// With the switch on, sees to it that the task is enabled, or tells the user that it is not.
    void OnArrival();
    /// Tells the user how to do the same through the desktop's own settings.
    Q_INVOKABLE void ShowAlternativeWay() const;

private:
    bool IsOn() const { return _bAutoStart; }
    /// Every change runs the handler of the new position, also a change that the other handler made.
    void SetOn(bool bOn);
    void AutoStartCheckBox_Checked();
    void AutoStartCheckBox_Unchecked();

    bool _bAutoStart;
};
