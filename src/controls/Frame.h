#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QQuickItem>

#include "controls/Page.h"

/// How the frame builds one kind of page.
struct PageType {
    std::function<std::shared_ptr<Page>()> create;
    QString sScreen;  ///< The QML file, as module folder and name: "Kestrove/Home/MainPageScreen.qml".

    template <typename T>
    static PageType Of(QString sScreen) {
        return {[] { return std::make_shared<T>(); }, std::move(sScreen)};
    }
};
using PageTable = std::map<PageId, PageType>;

/// Shows one page at a time and keeps the history of (page, parameter).
class Frame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(bool bCanGoBack READ CanGoBack NOTIFY historyChanged)

public:
    struct Entry {
        PageId id;
        std::any parameter;
    };

    Frame(QQmlEngine& engine, AppWindow& window, PageTable pages);
    ~Frame() override;

    /// Navigation happens on a later turn of the event loop, so that no page is destroyed under its own handler or in
    /// the middle of its arrival. Of several requests before then, the last counts.
    void Navigate(PageId id, std::any parameter = {});
    /// False when there is no page to go to.
    bool TryGoBack();
    bool TryGoForward();
    Q_INVOKABLE void goBack() { TryGoBack(); }

    /// Leaves the current page for good.
    void Close();

    bool CanGoBack() const { return !_back.empty(); }
    /// Oldest first.
    const std::vector<Entry>& BackStack() const { return _back; }
    /// Makes Back skip the page that came before the current one.
    void RemoveLastBackEntry();
    /// What a return to the current page brings it: a page that is left for another keeps there what it must find
    /// again, since each visit is a new page.
    void ReplaceCurrentParameter(std::any parameter) {
        if (_current) _current->parameter = std::move(parameter);
    }

    std::shared_ptr<Page> CurrentPage() const { return _page; }
    std::optional<PageId> CurrentId() const;
    bool IsNavigating() const { return _request.has_value(); }
    AppWindow& Window() const { return _window; }

signals:
    void historyChanged();

private:
    struct Request {
        NavigationMode mode;
        std::optional<Entry> target;  // only for a new navigation
    };

    void Post(Request request);
    void Perform(Request request);
    std::unique_ptr<QQuickItem> LoadScreen(const QString& sScreen, Page& page);
    void Leave();

    QQmlEngine& _engine;
    AppWindow& _window;
    const PageTable _pages;

    std::vector<Entry> _back;
    std::optional<Entry> _current;
    std::vector<Entry> _forward;
    std::optional<Request> _request;
    bool _bClosed = false;

    std::shared_ptr<Page> _page;
    std::unique_ptr<QQuickItem> _screen;
};
