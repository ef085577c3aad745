#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

/// The first of `items` with the least `distance`; null when `distance` gives nothing for all of them.
template <typename T, typename Distance>
const T* FindClosest(const std::vector<T>& items, Distance distance) {
    const T* closest = nullptr;
    qint64 iLeast = 0;
    for (const auto& item : items) {
        const std::optional<qint64> iDistance = distance(item);
        if (iDistance && (!closest || *iDistance < iLeast)) {
            closest = &item;
            iLeast = *iDistance;
        }
    }
    return closest;
}
