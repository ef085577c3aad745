#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace onvif {

namespace detail {

/// Owns and copies a value without knowing its type.
class NullableBase {
public:
    NullableBase() = default;
    NullableBase(const NullableBase& other);
    NullableBase(NullableBase&& other) noexcept;
    NullableBase& operator=(const NullableBase& other);
    NullableBase& operator=(NullableBase&& other) noexcept;
    ~NullableBase();

    bool has_value() const { return _node != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset() { Adopt(nullptr); }

protected:
    struct Node {
        virtual ~Node();
        virtual std::unique_ptr<Node> Clone() const = 0;
    };

    void Adopt(std::unique_ptr<Node> node);
    Node& Get() const;

private:
    std::unique_ptr<Node> _node;
};

}  // namespace detail

/// A record that may be absent. It is used like `std::optional` and copies its value, with two differences:
/// `T` may be incomplete wherever the value is not touched, which allows recursive records and keeps headers cheap;
/// and reaching into an absent record throws an `Error`, since devices leave out even what the schema requires.
template <typename T>
class Nullable : public detail::NullableBase {
public:
    Nullable() = default;
    Nullable(std::nullopt_t) {}
    Nullable(const T& value) { emplace() = value; }
    Nullable(T&& value) { emplace() = std::move(value); }

    /// Replaces the value by a fresh record.
    T& emplace() {
        Adopt(std::unique_ptr<Node>(new Value));
        return value();
    }

    T& value() { return static_cast<Value&>(Get()).record; }
    const T& value() const { return static_cast<const Value&>(Get()).record; }
    T value_or(T fallback) const { return has_value() ? value() : std::move(fallback); }

    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    /// Null when absent.
    T* get() { return has_value() ? &value() : nullptr; }
    const T* get() const { return has_value() ? &value() : nullptr; }

private:
    struct Value final : Node {
        std::unique_ptr<Node> Clone() const override { return std::unique_ptr<Node>(new Value(*this)); }
        T record{};
    };
};

}  // namespace onvif
