#pragma once

#include "cameraview/ptz/PTZControl.h"

class Lens;

/// The focus panel of an ONVIF camera: the lens moves while a button is held.
class UserControlFocus : public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bShowFocus MEMBER _bShowFocus NOTIFY changed)
    Q_PROPERTY(bool bTechwinVarFocus READ bTechwinVarFocus NOTIFY changed)

public:
    UserControlFocus(std::shared_ptr<ViewState> state, const PTZControl& ptz) : ViewPart(std::move(state)), _ptz(ptz) {}

    void OnReset() override;
    /// Another profile may have been chosen.
    void OnSetupStarted() override;

    Q_INVOKABLE void btShowFocus_Click();
    Q_INVOKABLE void btCloseFocus_Click() { Set(_bShowFocus, false); }
    Q_INVOKABLE void btFocus_PointerPressed(bool bFar);
    /// Also for a press that was cancelled.
    Q_INVOKABLE void btFocus_PointerReleased();
    Q_INVOKABLE void btSimpleFocus_Click();
    Q_INVOKABLE void btResetFocus_Click();

private:
    bool bTechwinVarFocus() const;

    const PTZControl& _ptz;
    std::shared_ptr<Lens> _lens;
    QString _sProfileToken;
    bool _bShowFocus = false;
    bool _bHeld = false;
};
