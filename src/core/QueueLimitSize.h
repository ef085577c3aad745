#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

/// A first-in-first-out queue that keeps only its newest items. Any thread may use it.
template <class T>
class QueueLimitSize {
public:
    explicit QueueLimitSize(std::size_t size) : _size(size) {}

    /// The most items that an `Enqueue` leaves. Lowering it drops nothing until then.
    std::size_t Size() const {
        const std::scoped_lock lock(syncObject);
        return _size;
    }
    void Size(std::size_t size) {
        const std::scoped_lock lock(syncObject);
        _size = size;
    }

    void Enqueue(T item) {
        const std::scoped_lock lock(syncObject);
        _items.push_back(std::move(item));
        while (_items.size() > _size) {
            _items.pop_front();
        }
    }

    /// Takes the oldest item.
    std::optional<T> TryDequeue() {
        const std::scoped_lock lock(syncObject);
        if (_items.empty()) {
            return std::nullopt;
        }
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }

    std::size_t Count() const {
        const std::scoped_lock lock(syncObject);
        return _items.size();
    }

    /// A copy of the items, oldest first.
    std::vector<T> ToArray() const {
        const std::scoped_lock lock(syncObject);
        return {_items.begin(), _items.end()};
    }

private:
    mutable std::mutex syncObject;
    std::deque<T> _items;
    std::size_t _size;
};
