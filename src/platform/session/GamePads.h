#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QFileSystemWatcher>

/// Tells when the Back button (B) of a game pad is released. Covers every pad that the user may read, also one
/// plugged in later.
class GamePads {
public:
    explicit GamePads(std::function<void()> onBack);
    ~GamePads();

private:
    class Pad;

    void Scan();

    const std::function<void()> _onBack;
    std::map<QString, std::unique_ptr<Pad>> _pads;  // by device file
    QFileSystemWatcher _watcher;
};
