/*
 * Holds the shared camera records in a plain vector, in which the position is the display order
 * and `gID` is the key. Single lookups scan the vector, while the bulk calls first build a hash
 * set of keys, so their cost grows with the sum of the two lists and not with their product.
 */
#include "cameras/DeviceDictionary.h"

#include <QSet>

#include <algorithm>

std::shared_ptr<NVTInfo> DeviceDictionary::Find(const QUuid& gID) const {
    const auto found = std::ranges::find(_records, gID, &NVTInfo::gID);
    return found == _records.end() ? nullptr : *found;
}

void DeviceDictionary::Set(std::shared_ptr<NVTInfo> camera) {
    // The key is read before the move, so `camera` must not be null. Assigning through the
    // iterator keeps the replaced record's position.
    if (const auto found = std::ranges::find(_records, camera->gID, &NVTInfo::gID); found != _records.end()) {
        *found = std::move(camera);
    } else {
        _records.push_back(std::move(camera));
    }
}

DeviceDictionary::Records DeviceDictionary::AddNew(const Records& cameras) {
    // Linear: an imported list may hold tens of thousands of cameras.
    QSet<QUuid> held;
    for (const auto& camera : _records) held.insert(camera->gID);
    Records added;
    for (const auto& camera : cameras) {
        if (held.contains(camera->gID)) continue;
        // This also catches a key that occurs twice within `cameras`: the first record wins.
        held.insert(camera->gID);
        added.push_back(camera);
        _records.push_back(camera);
    }
    return added;
}

void DeviceDictionary::RemoveAll(const Records& cameras) {
    QSet<QUuid> gone;
    for (const auto& camera : cameras) gone.insert(camera->gID);
    // Records match by key and not by pointer, so a different record with the same `gID` goes too.
    std::erase_if(_records, [&](const auto& camera) { return gone.contains(camera->gID); });
}

bool DeviceDictionary::Remove(const QUuid& gID) {
    // By value: `gID` may belong to the record that goes.
    return std::erase_if(_records, [gID](const auto& camera) { return camera->gID == gID; }) > 0;
}
