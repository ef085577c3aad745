#pragma once

#include "controls/Page.h"

/// The app's name, version and release notes, and the way to the debugging log.
class About : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sAppVer MEMBER _sAppVer NOTIFY changed)
    Q_PROPERTY(QString sAbout MEMBER _sAbout NOTIFY changed)
    Q_PROPERTY(bool bPrivacyPolicyOffered READ IsPrivacyPolicyOffered NOTIFY changed)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;

    Q_INVOKABLE void btCopy_Click();
    Q_INVOKABLE void btPrivacyPolicy_Click();
    Q_INVOKABLE void btDebuggingLog_Click() { Navigate(PageId::DebuggingLog); }

private:
    bool IsPrivacyPolicyOffered() const { return !_sPrivacyPolicyUri.trimmed().isEmpty(); }

    QString _sAppVer;
    QString _sAbout;
    QString _sPrivacyPolicyUri;
};
