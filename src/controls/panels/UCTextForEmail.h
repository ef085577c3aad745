#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"

/// A long text, such as a log, to read, copy or send to support; `TextForEmailPanel` shows it.
class UCTextForEmail : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a page")
    Q_PROPERTY(bool bVisible MEMBER _bVisible NOTIFY changed)
    Q_PROPERTY(QString sText MEMBER _sText NOTIFY textChanged)
    Q_PROPERTY(QString sSubject MEMBER _sSubject NOTIFY changed)
    Q_PROPERTY(bool bSubjectBoxVisible MEMBER _bSubjectBoxVisible NOTIFY changed)
    /// Mailing needs the support address, which is empty until someone sets it.
    Q_PROPERTY(bool bMailOffered MEMBER _bMailOffered NOTIFY changed)

public:
    void Show(const QString& sText);
    bool IsVisible() const { return _bVisible; }

    Q_INVOKABLE void abbCopyAll_Click();
    Q_INVOKABLE void abbMail_Click();
    Q_INVOKABLE void abbAccept_Click();
    Q_INVOKABLE void abbClose_Click();

signals:
    void textChanged();
    void Close();

private:
    bool _bVisible = false;
    QString _sText;
    QString _sSubject;
    bool _bSubjectBoxVisible = false;
    bool _bMailOffered = false;
};
