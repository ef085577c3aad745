#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "cameras/discovery/DiscoveredDevice.h"
#include "platform/Task.h"

/// Gets either a newly found device and a null text, or no device and a status text.
using DiscoverCallback = std::function<void(const std::optional<DiscoveredDevice>& dd, const QString& sMessage)>;

/// Finds cameras on the local networks with WS-Discovery. It probes from every IPv4 address for 16 seconds and takes
/// answers until it is stopped or destroyed. Answers are read and parsed on a thread of its own. Use it on the main
/// thread.
class Discover {
public:
    Discover();
    ~Discover();
    Discover(const Discover&) = delete;
    Discover& operator=(const Discover&) = delete;

    /// A search keeps this many devices; answers of further ones are dropped.
    static constexpr int kDevicesKept = 256;
    /// Longer answers are dropped: a real one is a few kilobytes.
    static constexpr qsizetype kLongestAnswer = 16 * 1024;

    /// Starts a search. `callBack` is called later, on the main thread, which is the UI thread: for each device, again
    /// when a device
    /// (`DiscoveredDevice::Key`) answers differently, with "No devices have been discovered." by each address whose
    /// probing ends before any device has answered, or with "Discovery failed" when no address can probe. Does nothing
    /// after `StopAsync`.
    void StartDiscover(DiscoverCallback callBack);

    /// Ends the search for good and writes its log file. No callback follows. The task may outlive this object.
    Task<> StopAsync();

    /// The log of the search that was stopped last, or a sentence that says that there is none. Null on a failure.
    static Task<QString> GetDiscoveryLogAsync();

private:
    class Search;
    std::shared_ptr<Search> _search;
};
