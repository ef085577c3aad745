#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"

/// Asks an experienced user for a review; `FeedbackPrompt` shows it.
class UCFeedbackPrompt : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a page")
    Q_PROPERTY(bool bVisible READ IsDisplayed NOTIFY changed)

public:
    /// Shows the prompt if it is due, and else hides it.
    void DetermineDisplay();
    /// Counts one more, which this call's decision does not see yet.
    void IncreasePositiveExperience();
    bool IsDisplayed() const { return _bVisible; }

    /// The answer, by its button's name.
    Q_INVOKABLE void bt_Click(const QString& sButtonName);

private:
    bool _bVisible = false;
};
