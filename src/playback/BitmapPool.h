#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/// Buffers of one size for pictures that leave on one thread and come back on another. It keeps what recent use
/// needed: buffers that stayed unused through a whole round of takes are freed, so a moment of congestion, when the
/// screen holds on to more pictures than usual, does not raise the memory for the rest of the stream's life.
class BitmapPool : public std::enable_shared_from_this<BitmapPool> {
public:
    /// Takes between two looks at which buffers went unused: some 40 s of a camera's pictures, so that what a stream
    /// needs now and then stays, and only a rare congestion is let go.
    static constexpr int kRound = 1000;

    static std::shared_ptr<BitmapPool> Make(std::size_t iSize);
    ~BitmapPool();
    BitmapPool(const BitmapPool&) = delete;
    BitmapPool& operator=(const BitmapPool&) = delete;

    /// A buffer to be given back with `Return`, from any thread. Throws when there is no memory.
    [[nodiscard]] std::uint8_t* Take();
    void Return(std::uint8_t* buffer) noexcept;

    /// How many buffers there are, given out or waiting.
    int Count() const;

private:
    explicit BitmapPool(std::size_t iSize) : _iSize(iSize) {}

    const std::size_t _iSize;
    mutable std::mutex _mutex;
    std::vector<std::uint8_t*> _waiting;
    int _iCount = 0;
    int _iTakes = 0;
    std::size_t _iLeastWaiting = 0;  // in this round
};
