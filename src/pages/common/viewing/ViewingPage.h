#pragma once

#include <optional>

#include <QTimer>

#include "controls/Page.h"
#include "controls/panels/UCTextForEmail.h"
#include "core/SettingTypes.h"
#include "platform/session/DisplayRequest.h"

/// The base of the pages that give the window to live video. Their commands hide while the pointer rests, their full
/// screen is remembered from visit to visit, and the screen stays on. `ViewingBar` is the command bar that goes with
/// it.
class ViewingPage : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(bool bShowCommands READ bShowCommands NOTIFY changed)
    Q_PROPERTY(bool bFullScreen READ bFullScreen WRITE SetFullScreen NOTIFY changed)
    Q_PROPERTY(bool bDisablePTZGesture READ bDisablePTZGesture WRITE SetDisablePTZGesture NOTIFY changed)
    Q_PROPERTY(UCTextForEmail* ucTextForEmail READ ucTextForEmail CONSTANT)

public:
    static constexpr std::chrono::milliseconds tsControlDisplay{3000};

    /// Stores the full-screen state and gives window, cursor and screen saver back. An override calls this too.
    void OnNavigatingFrom() override;
    /// Any key shows the commands, or the keyboard could never reach them.
    bool OnKeyUp(const QKeyEvent& event) override;

    bool bShowCommands() const { return _bShowCommands; }
    /// Shows the commands for another `tsControlDisplay`, unless the pointer keeps them longer by resting on the bar.
    void ShowCommands();

    /// Follows the window, however that was switched.
    bool bFullScreen() const;
    void SetFullScreen(bool bFullScreen);

    /// The stored choice, which the camera views read for themselves.
    bool bDisablePTZGesture() const { return _bDisablePTZGesture; }
    void SetDisablePTZGesture(bool bDisable);

    UCTextForEmail* ucTextForEmail() { return &_ucTextForEmail; }

    Q_INVOKABLE void commandBar_PointerEntered();
    Q_INVOKABLE void commandBar_PointerExited();

protected:
    enum class Cursor { Stays, HidesWithCommands };

    /// `fullScreenKey` is the setting that remembers the page's full screen.
    ViewingPage(const Setting<bool>& fullScreenKey, Cursor cursor);

    /// For the arrival: shows the commands, follows the pointer, keeps the screen on and claims extended execution.
    void BeginViewing();
    /// Puts the window into the remembered state. A visit that ends before this leaves the memory as it is.
    void RestoreFullScreen();

private:
    void ShowCommandsFor(std::chrono::milliseconds duration);
    void SetShowCommands(bool bShow);

    const Setting<bool> _fullScreenKey;
    const Cursor _cursor;
    bool _bFullScreenApplied = false;
    bool _bShowCommands = false;
    bool _bCursorInCommandBar = false;
    bool _bDisablePTZGesture = false;
    QTimer _hideCommands;
    std::optional<DisplayRequest> _displayRequest;
    UCTextForEmail _ucTextForEmail;
};
