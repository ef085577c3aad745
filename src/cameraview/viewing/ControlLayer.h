#pragma once

#include <chrono>

#include <QtQml/qqml.h>
#include <QDeadlineTimer>
#include <QSet>
#include <QTimer>

#include "controls/ObservableObject.h"

/// Decides when a view's buttons lie over its picture: for a while after the pointer has been active.
class ControlLayer : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_PROPERTY(bool bIsDisplayingControl READ bIsDisplayingControl NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds tsControlDisplay{3000};

    ControlLayer();

    bool bIsDisplayingControl() const { return _bIsDisplayingControl; }
    /// When the layer's time is up.
    QDeadlineTimer dtControlLayerDisplayTime() const { return _dtControlLayerDisplayTime; }

    /// Shows the layer for that long from now, whatever time it had left.
    void ShowFor(std::chrono::milliseconds duration = tsControlDisplay);
    /// Ends the layer's time. It goes a moment later, so that a click under way still reaches its button.
    void Expire();
    /// Hides the layer at once, unless it is pinned.
    void Hide();
    /// A pinned layer stays whatever the time: an open list or a held button must not vanish.
    void SetPinned(const void* by, bool bPinned);
    /// While a stream is awaited there is nothing to cover, and a layer that is showing stays.
    void SetWaiting(bool bWaiting);

    Q_INVOKABLE void SetPopupOpen(bool bOpen) { SetPinned(this, bOpen); }
    Q_INVOKABLE void LayoutRoot_Tapped() { ShowFor(); }
    Q_INVOKABLE void LayoutRoot_PointerMoved();
    Q_INVOKABLE void LayoutRoot_PointerExited();
    /// The pointer is over a bar or panel of the layer, or no longer.
    Q_INVOKABLE void StackPanel_PointerEntered();
    Q_INVOKABLE void StackPanel_PointerExited();

private:
    void Update();
    void Display(bool bDisplay);

    QDeadlineTimer _dtControlLayerDisplayTime;
    QTimer _timer;
    QSet<const void*> _pins;
    bool _bWaiting = false;
    bool _bOverPanel = false;
    bool _bIsDisplayingControl = false;
};
