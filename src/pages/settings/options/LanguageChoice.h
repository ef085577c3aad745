#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"

/// The language of the user interface.
class LanguageChoice : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")
    /// The names are English in every language, so that one chosen by mistake can be undone.
    Q_PROPERTY(QStringList ocLanguages READ Names CONSTANT)
    /// A position in `ocLanguages`; -1 when the stored language is not among them.
    Q_PROPERTY(int languageSelected READ Selected NOTIFY changed)

public:
    /// Stores the language at `index`, reloads the texts and relabels the screen.
    Q_INVOKABLE void Cb_SelectionChanged(int index);

private:
    QStringList Names() const;
    int Selected() const;
};
