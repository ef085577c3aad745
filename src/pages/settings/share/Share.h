#pragma once

#include "controls/Page.h"

/// The ways in which a user can help the app along: recommend it, review it, send feedback, report camera models.
class Share : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(bool bShowReviewButton MEMBER _bShowReviewButton CONSTANT)
    Q_PROPERTY(bool bShareOffered MEMBER _bShareOffered CONSTANT)
    Q_PROPERTY(bool bFeedbackOffered MEMBER _bFeedbackOffered CONSTANT)
    Q_PROPERTY(bool bDeviceInfoOffered MEMBER _bDeviceInfoOffered CONSTANT)

public:
    Share();

    Q_INVOKABLE void btShareClick();
    Q_INVOKABLE void btReviewClick();
    Q_INVOKABLE void btFeedbackClick();
    Q_INVOKABLE void btShareDeviceInfo() { Navigate(PageId::ReportDeviceInfo); }

private:
    bool _bShowReviewButton;
    bool _bShareOffered;
    bool _bFeedbackOffered;
    bool _bDeviceInfoOffered;
};
