#pragma once

#include "pages/single/SingleCameraPage.h"

/// `PageId::Display`: the camera that the user chose, with steps to its neighbours in the list. (Qt's headers take
/// the plain name for a type of the window system.)
class DisplayPage : public SingleCameraPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(bool bOpenSourceDecoder MEMBER _bOpenSourceDecoder WRITE SetOpenSourceDecoder NOTIFY changed)

public:
    DisplayPage();

    Task<> OnNavigatedTo(NavigationEvent event) override;

    /// Restarts a running view with the other decoder, and remembers the choice.
    void SetOpenSourceDecoder(bool bOpenSourceDecoder);
    Q_INVOKABLE void btPreviousCamera_Click();
    Q_INVOKABLE void btNextCamera_Click();

private:
    QString JoinLogs(const QString& sDebuggingLog, const QString& sDecoderLog) const override;
    Task<> StepAsync(int iStep);

    bool _bOpenSourceDecoder;
};
