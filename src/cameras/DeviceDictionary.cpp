#include "cameras/DeviceDictionary.h"

#include <algorithm>

std::shared_ptr<NVTInfo> DeviceDictionary::Find(const QUuid& gID) const {
    const auto found = std::ranges::find(_records, gID, &NVTInfo::gID);
    return found == _records.end() ? nullptr : *found;
}

void DeviceDictionary::Set(std::shared_ptr<NVTInfo> camera) {
    if (const auto found = std::ranges::find(_records, camera->gID, &NVTInfo::gID); found != _records.end()) {
        *found = std::move(camera);
    } else {
        _records.push_back(std::move(camera));
    }
}

bool DeviceDictionary::Remove(const QUuid& gID) {
    // By value: `gID` may belong to the record that goes.
    return std::erase_if(_records, [gID](const auto& camera) { return camera->gID == gID; }) > 0;
}
