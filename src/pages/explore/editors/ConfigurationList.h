#pragma once

#include <QtQml/qqml.h>
#include <QStringList>

/// The configurations of one kind that a device offers, and the one that is selected.
class ConfigurationList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(QStringList texts MEMBER _texts NOTIFY textsChanged)
    Q_PROPERTY(int iSelected MEMBER _iSelected NOTIFY selectionChanged)

public:
    /// An entry without a token stands for having no configuration of this kind.
    void Fill(QStringList tokens, QStringList texts);
    /// Selects the first entry with exactly this token, or nothing.
    void Select(const QString& sToken);
    /// The user's choice.
    Q_INVOKABLE void Pick(int iIndex);

signals:
    void textsChanged();
    void selectionChanged();
    /// Only the user causes this.
    void picked(const QString& sToken);

private:
    QStringList _tokens;
    QStringList _texts;
    int _iSelected = -1;
};
