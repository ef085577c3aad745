/*
 * Swaps pages and their screens and moves entries between the back and forward stacks. A request
 * is stored by `Post` and carried out by `Perform` on a later turn: it builds the new page and
 * screen, updates the history, calls `Leave` for the old page and then starts the arrival of the
 * new one.
 */
#include "controls/Frame.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>

#include "controls/AppWindow.h"
#include "core/Dialogs.h"
#include "core/Reports.h"

namespace {

// Holding the page by value keeps it alive until its arrival ends, even if the frame has let go of
// it.
Task<> ArriveAsync(std::shared_ptr<Page> page, NavigationEvent event) {
    co_await page->OnNavigatedTo(std::move(event));
}

}  // namespace

Frame::Frame(QQmlEngine& engine, AppWindow& window, PageTable pages)
    : _engine(engine), _window(window), _pages(std::move(pages)) {}

Frame::~Frame() {
    Close();
}

void Frame::Navigate(PageId id, std::any parameter) {
    Post({NavigationMode::New, Entry{id, std::move(parameter)}});
}

bool Frame::TryGoBack() {
    if (_back.empty()) return false;
    Post({NavigationMode::Back});
    return true;
}

bool Frame::TryGoForward() {
    if (_forward.empty()) return false;
    Post({NavigationMode::Forward});
    return true;
}

void Frame::Close() {
    // Set before `Leave`, so that a page cannot navigate from its leaving handlers.
    _bClosed = true;
    Leave();
}

void Frame::RemoveLastBackEntry() {
    if (_back.empty()) return;
    _back.pop_back();
    emit historyChanged();
}

std::optional<PageId> Frame::CurrentId() const {
    // `_current` survives `Close`, so the page must be checked too.
    return _page && _current ? std::optional(_current->id) : std::nullopt;
}

void Frame::Post(Request request) {
    if (_bClosed) return;
    _request = std::move(request);
    const auto perform = [this] {
        // Every request queues a call, but the first takes the latest request. After Navigate(A)
        // and Navigate(B) in one turn, the first call opens B and the second finds nothing.
        auto next = std::exchange(_request, {});
        if (!next) return;
        if (next->mode != NavigationMode::Back) return Guarded([&] { Perform(std::move(*next)); });
        try {
            Perform(std::move(*next));
        } catch (const std::exception& ex) {
            Utility::ShowMessageAsync("An error occurred to going back. Please report this. Error: " + MessageOf(ex));
            Utility::LogOrReport("Exception from BackRequested():", ex);
        }
    };
    QMetaObject::invokeMethod(this, perform, Qt::QueuedConnection);
}

// With A and B behind and C current, going back opens B, leaves A behind and puts C on the forward
// stack. A new navigation clears the forward stack instead.
void Frame::Perform(Request request) {
    const bool bBack = request.mode == NavigationMode::Back;
    auto& ahead = bBack ? _back : _forward;
    auto& behind = bBack ? _forward : _back;
    // The history may have shrunk since the request, through `RemoveLastBackEntry`.
    if (!request.target && ahead.empty()) return;
    auto target = request.target ? *request.target : ahead.back();

    // Build the new page first: if that fails, the current one stays.
    const auto type = _pages.find(target.id);
    const auto page = type == _pages.end() ? nullptr : type->second.create();
    auto screen = page ? LoadScreen(type->second.sScreen, *page) : nullptr;
    if (!screen) throw Error(ErrorKind::Other, "Failed to load Page " + ToString(target.id));

    if (request.target) {
        ahead.clear();
    } else {
        ahead.pop_back();
    }
    // Copied before `Leave`, so `ReplaceCurrentParameter` must have been called by now to reach
    // the history.
    if (_current) behind.push_back(*_current);
    Leave();

    // A copy, because the parameter in `target` is moved into the event below while the history
    // still needs its own.
    _current = target;
    _page = page;
    _page->_frame = this;
    _screen = std::move(screen);
    _screen->setVisible(true);
    _screen->setFocus(true);
    emit historyChanged();
    Detach(ArriveAsync(page, {request.mode, std::move(target.parameter)}));
}

std::unique_ptr<QQuickItem> Frame::LoadScreen(const QString& sScreen, Page& page) {
    QQmlComponent component(&_engine, QUrl("qrc:/qt/qml/" + sScreen));
    auto* container = _window.PageContainer();
    // The page goes in at creation because the screen declares it as a required property. The
    // screen stays hidden until `Perform` has removed the old one.
    std::unique_ptr<QObject> object(component.createWithInitialProperties({
        {"page", QVariant::fromValue(&page)},
        {"parent", QVariant::fromValue(container)},
        {"width", container->width()},
        {"height", container->height()},
        {"visible", false},
    }));
    if (!qobject_cast<QQuickItem*>(object.get())) {
        qWarning().noquote() << sScreen << component.errorString();
        return nullptr;
    }
    QQmlProperty::write(object.get(), "anchors.fill", QVariant::fromValue(container));
    return std::unique_ptr<QQuickItem>(static_cast<QQuickItem*>(object.release()));
}

// The order matters. Edits are committed while the page is still bound and current, clearing
// `_frame` makes later requests do nothing, and the screen goes before the page it points to.
void Frame::Leave() {
    if (_page) {
        _window.CommitEdits();
        Guarded([&] { _page->OnNavigatingFrom(); });
        _page->_frame = nullptr;
        _page->_left.Cancel();
        Guarded([&] { _page->OnNavigatedFrom(); });
        _screen.reset();
        _page.reset();
    }
    _request.reset();  // whatever the page asked for while it was being left
}
