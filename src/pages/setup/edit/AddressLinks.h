#pragma once

#include "pages/setup/edit/StreamTest.h"

/// The add/edit page's buttons that copy an address or open one in the browser.
class AddressLinks : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page")

public:
    AddressLinks(const CameraForm& form, const ONVIFSetup& setup, const StreamTest& test)
        : _form(form), _setup(setup), _test(test) {}

    Q_INVOKABLE void btURLLookup_Click();
    Q_INVOKABLE void btSnapshotURLLookup_Click();
    Q_INVOKABLE void btOpenONVIFSnapshotURL_Click();
    Q_INVOKABLE void btONVIFSnapshotURL_Click();
    Q_INVOKABLE void btCopyRTSURL_Click();
    Q_INVOKABLE void btOpenWebURL_Click();
    Q_INVOKABLE void btCopyWebURL_Click();
    Q_INVOKABLE void btPortInfotInfo_Click();
    Q_INVOKABLE void faq_Click();

private:
    const CameraForm& _form;
    const ONVIFSetup& _setup;
    const StreamTest& _test;
};
