/*
 * Calls back when BTN_EAST of a game pad is released, reading the devices in /dev/input through
 * libevdev. A change of that folder runs `Scan`, which drops the pads that have stopped listening
 * and tries the device files it does not hold yet. An enabled notifier marks a pad as usable, both
 * after its constructor and after a failed read.
 */
#include "platform/session/GamePads.h"

#include <fcntl.h>

#include <cerrno>

#include <libevdev/libevdev.h>
#include <QDir>
#include <QSocketNotifier>

namespace {

constexpr auto kDeviceFolder = "/dev/input";

}  // namespace

class GamePads::Pad {
public:
    Pad(const QString& sPath, const std::function<void()>& onBack) : _file(sPath) {
        libevdev* device = nullptr;
        if (!_file.open(QIODevice::ReadOnly) || libevdev_new_from_fd(_file.handle(), &device) != 0) return;
        _device.reset(device);
        if (!libevdev_has_event_code(device, EV_KEY, BTN_GAMEPAD)) return;

        // libevdev reads on after an event that it filters out, which must not stop the UI thread.
        ::fcntl(_file.handle(), F_SETFL, O_NONBLOCK);
        _notifier.setSocket(_file.handle());
        _notifier.setEnabled(true);
        QObject::connect(&_notifier, &QSocketNotifier::activated, [this, onBack] { Read(onBack); });
    }

    bool IsListening() const { return _notifier.isEnabled(); }

private:
    void Read(const std::function<void()>& onBack) {
        // One wake-up can move several events into libevdev's own queue, where the notifier no
        // longer sees them, so the queue is emptied here.
        do {
            input_event event{};
            const int iStatus = libevdev_next_event(_device.get(), LIBEVDEV_READ_FLAG_NORMAL, &event);
            // -EAGAIN only means that nothing is left to read. Another error, such as -ENODEV
            // after unplugging, switches the notifier off, and the next `Scan` removes the pad.
            if (iStatus < 0) return _notifier.setEnabled(iStatus == -EAGAIN);
            if (event.type == EV_KEY && event.code == BTN_EAST && event.value == 0) onBack();
        } while (libevdev_has_event_pending(_device.get()) > 0);
    }

    QFile _file;
    std::unique_ptr<libevdev, decltype(&libevdev_free)> _device{nullptr, libevdev_free};
    QSocketNotifier _notifier{QSocketNotifier::Read};
};

GamePads::GamePads(std::function<void()> onBack) : _onBack(std::move(onBack)) {
    if (!QFileInfo(kDeviceFolder).isDir()) return;
    _watcher.addPath(kDeviceFolder);
    QObject::connect(&_watcher, &QFileSystemWatcher::directoryChanged, [this] { Scan(); });
    Scan();
}

GamePads::~GamePads() = default;

void GamePads::Scan() {
    // Must come first: a pad plugged in again may get the same path, and would be skipped below
    // while the dead one still held it.
    std::erase_if(_pads, [](const auto& entry) { return !entry.second->IsListening(); });
    for (const auto& device : QDir(kDeviceFolder).entryInfoList({"event*"}, QDir::System)) {
        if (_pads.contains(device.filePath())) continue;
        auto pad = std::make_unique<Pad>(device.filePath(), _onBack);
        if (pad->IsListening()) _pads.emplace(device.filePath(), std::move(pad));
    }
}
