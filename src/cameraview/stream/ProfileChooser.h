#pragma once

#include <vector>

#include "cameras/ViewModels.h"
#include "cameraview/ViewPart.h"

class ONVIFDevice;

/// Asks the user which of an ONVIF camera's media profiles a view is to stream.
class ProfileChooser : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bProfileSelecting MEMBER _bProfileSelecting NOTIFY changed)
    /// Which of the two lists is offered.
    Q_PROPERTY(bool bSupportMedia2 MEMBER _bSupportMedia2 NOTIFY changed)
    Q_PROPERTY(QStringList MediaProfiles READ MediaProfileTexts NOTIFY profilesChanged)
    Q_PROPERTY(QStringList Media2Profiles READ Media2ProfileTexts NOTIFY profilesChanged)
    /// An index into its list, or -1.
    Q_PROPERTY(int MediaProfileSelected MEMBER _iMediaProfileSelected NOTIFY changed)
    Q_PROPERTY(int Media2ProfileSelected MEMBER _iMedia2ProfileSelected NOTIFY changed)

public:
    using ViewPart::ViewPart;

    void OnReset() override { btMediaProfileCancel_Click(); }
    void OnSetupStarted() override { Close(); }

    /// Ends when the user has answered, and the choice, if any, is in the stream record; or once `superseded` is
    /// cancelled and the chooser closed. Does nothing for a camera without profiles.
    Task<> ChooseAsync(CancelToken superseded);

    Q_INVOKABLE void btMediaProfileOK_Click() { Close(); }
    Q_INVOKABLE void btMediaProfileCancel_Click();

signals:
    void profilesChanged();

private:
    QStringList MediaProfileTexts() const;
    QStringList Media2ProfileTexts() const;
    void Populate(const ONVIFDevice& device);
    void StoreChoice(ONVIFDevice& device) const;
    void Close();

    std::vector<MediaProfileViewModel> _mediaProfiles;
    std::vector<Media2ProfileViewModel> _media2Profiles;
    int _iMediaProfileSelected = -1;
    int _iMedia2ProfileSelected = -1;
    bool _bSupportMedia2 = false;
    bool _bProfileSelecting = false;
    AsyncEvent _closed;
};
