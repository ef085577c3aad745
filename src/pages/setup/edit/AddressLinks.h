#pragma once

#include "pages/setup/edit/StreamTest.h"

/// The add/edit page's buttons that copy an address or open one in the browser.
class AddressLinks : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page")
    /// Each needs an outside address, and is offered only when that is set.
    Q_PROPERTY(bool bLookUpOffered MEMBER _bLookUpOffered CONSTANT)
    Q_PROPERTY(bool bFAQOffered MEMBER _bFAQOffered CONSTANT)

public:
    AddressLinks(const CameraForm& form, const ONVIFSetup& setup, const StreamTest& test);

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
    const bool _bLookUpOffered;
    const bool _bFAQOffered;
};
