/*
 * Lends out buffers of one size, reuses those that come back and trims the surplus once a round.
 * The count covers lent and waiting buffers alike, under the same mutex as the list. The
 * destructor frees only waiting buffers, so a borrower must keep the pool alive until it has
 * returned its own.
 */
#include "playback/BitmapPool.h"

#include "playback/FFmpeg.h"

std::shared_ptr<BitmapPool> BitmapPool::Make(std::size_t iSize) {
    return std::shared_ptr<BitmapPool>(new BitmapPool(iSize));
}

BitmapPool::~BitmapPool() {
    for (auto* buffer : _waiting) av_free(buffer);
}

std::uint8_t* BitmapPool::Take() {
    {
        const std::scoped_lock lock(_mutex);
        // With 5 waiting now and never fewer than 3 during the round, 3 are freed and 2 stay.
        if (++_iTakes == kRound) {
            // Those that nobody needed all round are not needed now.
            for (; _iLeastWaiting > 0 && !_waiting.empty(); --_iLeastWaiting, --_iCount) {
                av_free(_waiting.back());
                _waiting.pop_back();
            }
            _iTakes = 0;
            _iLeastWaiting = _waiting.size();
        }
        if (!_waiting.empty()) {
            auto* buffer = _waiting.back();
            _waiting.pop_back();
            _iLeastWaiting = std::min(_iLeastWaiting, _waiting.size());
            return buffer;
        }
        _iLeastWaiting = 0;
        // Counted before the allocation, which runs outside the lock; a failure takes it back.
        ++_iCount;
    }
    // Aligned for the scaler's vector instructions.
    if (auto* buffer = static_cast<std::uint8_t*>(av_malloc(_iSize))) return buffer;
    const std::scoped_lock lock(_mutex);
    --_iCount;
    throw Error(ErrorKind::Other, "Could not allocate a bitmap.");
}

void BitmapPool::Return(std::uint8_t* buffer) noexcept {
    const std::scoped_lock lock(_mutex);
    try {
        _waiting.push_back(buffer);
    } catch (const std::bad_alloc&) {
        av_free(buffer);
        --_iCount;
    }
}

int BitmapPool::Count() const {
    const std::scoped_lock lock(_mutex);
    return _iCount;
}
