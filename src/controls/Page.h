#pragma once

#include <any>

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"
#include "controls/PageId.h"
#include "platform/Async.h"

class AppWindow;
class Frame;
class QKeyEvent;

enum class NavigationMode { New, Back, Forward, Refresh };

struct NavigationEvent {
    NavigationMode mode = NavigationMode::New;
    std::any parameter;

    /// The parameter, or a default `T` when there is none of that type.
    template <typename T>
    T Parameter() const {
        const auto* value = std::any_cast<T>(&parameter);
        return value ? *value : T{};
    }
};

/// The model of one visit to a page; its QML screen receives it as `required property X page`.
///
/// The frame makes a new one at every arrival and lets go of it on leaving. Its coroutines may keep it longer, but
/// from then on its requests to navigate are ignored and it has no window.
class Page : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")

public:
    /// The arrival. The screen exists, and the page is kept alive until the task ends.
    virtual Task<> OnNavigatedTo(NavigationEvent event);
    /// Leaving is about to happen: the page is still current and may put the window back as it found it.
    virtual void OnNavigatingFrom() {}
    /// The page has been left, also by quitting. Its screen is destroyed right after this.
    virtual void OnNavigatedFrom() {}
    /// A key was released anywhere in the window while no dialog was open. True keeps the app from acting on it.
    virtual bool OnKeyUp(const QKeyEvent&) { return false; }

    bool IsCurrent() const { return _frame != nullptr; }
    /// Cancelled when the page is left: what the page's loops wait with.
    const CancelToken& Left() const { return _left; }

    /// Navigation happens on a later turn of the event loop; of several requests before then, the last counts.
    void Navigate(PageId id, std::any parameter = {});
    Q_INVOKABLE void GoBack();

protected:
    /// Null once the page has been left.
    Frame* CurrentFrame() const { return _frame; }
    /// Null once the page has been left.
    AppWindow* Window() const;
    /// Sets the window's title, with `sPrefix` before the version, and hides the window's own back button.
    void CustomizeTitleBar(const QString& sPrefix = {});

private:
    friend class Frame;

    Frame* _frame = nullptr;
    CancelToken _left;
};
