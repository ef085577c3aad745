/*
 * Forwards a page's requests to its frame. `Frame` clears `_frame` on leaving, after which they do
 * nothing, so a coroutine that outlives the visit may still call them.
 */
#include "controls/Page.h"

#include "controls/AppWindow.h"
#include "controls/Frame.h"

Task<> Page::OnNavigatedTo(NavigationEvent) {
    co_return;
}

void Page::Navigate(PageId id, std::any parameter) {
    if (_frame) _frame->Navigate(id, std::move(parameter));
}

void Page::GoBack() {
    if (_frame) _frame->TryGoBack();
}

AppWindow* Page::Window() const {
    return _frame ? &_frame->Window() : nullptr;
}

void Page::CustomizeTitleBar(const QString& sPrefix) {
    if (auto* window = Window()) window->CustomizeTitleBar(sPrefix);
}
