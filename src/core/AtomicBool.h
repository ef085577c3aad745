#pragma once

#include <atomic>

/// A flag that several threads share.
class AtomicBool {
public:
    explicit AtomicBool(bool bInit = false) : _value(bInit) {}

    bool bValue() const { return _value; }
    void bValue(bool bNew) { _value = bNew; }

    /// Whether this call changed the flag.
    bool TrySetTrue() { return CompareAndSet(false, true); }
    bool TrySetFalse() { return CompareAndSet(true, false); }
    /// Whether the flag was `bExpected`, and so is `bNew` now.
    bool CompareAndSet(bool bExpected, bool bNew) { return _value.compare_exchange_strong(bExpected, bNew); }
    /// Gives the previous value.
    bool GetAndSet(bool bNew) { return _value.exchange(bNew); }

private:
    std::atomic<bool> _value;
};
