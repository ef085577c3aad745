#pragma once

#include <memory>
#include <vector>

#include "cameras/NVTInfo.h"

/// Camera records by their `gID`, in the order in which they were added, which is the order of the tiles.
class DeviceDictionary {
public:
    using Records = std::vector<std::shared_ptr<NVTInfo>>;

    /// Null when there is no such camera.
    std::shared_ptr<NVTInfo> Find(const QUuid& gID) const;
    bool Contains(const QUuid& gID) const { return Find(gID) != nullptr; }

    /// Puts the record in the place of the one with its `gID`, or else at the end.
    void Set(std::shared_ptr<NVTInfo> camera);
    /// Puts the records of cameras that it does not hold yet at the end, in their order; gives those.
    Records AddNew(const Records& cameras);
    /// Takes these cameras out again.
    void RemoveAll(const Records& cameras);
    /// False when there is no such camera.
    bool Remove(const QUuid& gID);
    void Clear() { _records.clear(); }

    /// Copy this for a loop that awaits: the list can change meanwhile.
    const Records& Values() const { return _records; }
    Records::const_iterator begin() const { return _records.begin(); }
    Records::const_iterator end() const { return _records.end(); }
    std::size_t size() const { return _records.size(); }
    bool empty() const { return _records.empty(); }

private:
    Records _records;
};
