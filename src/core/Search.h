#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ranges>
#include <span>

namespace Extensions {

/// What `IndexOf` gives when there is no match.
inline constexpr int kNotFound = std::numeric_limits<int>::min();

/// The first position, from `start` on, at which `source` holds `pattern`. An empty pattern is found at `start`.
template <std::ranges::random_access_range Source, std::ranges::random_access_range Pattern>
int IndexOf(const Source& source, const Pattern& pattern, int start = 0) {
    if (start < 0 || start > std::ssize(source) - std::ssize(pattern)) {
        return kNotFound;
    }
    const auto found =
        std::search(std::begin(source) + start, std::end(source), std::begin(pattern), std::end(pattern));
    return found == std::end(source) && !std::empty(pattern) ? kNotFound : static_cast<int>(found - std::begin(source));
}

}  // namespace Extensions

namespace PCLUtility {

/// The first match from `start` on, or -1. `Extensions::kNotFound` for an empty argument or a negative start.
inline int FirstIndexOf(std::span<const std::uint8_t> source, std::span<const std::uint8_t> pattern, int start = 0) {
    if (source.empty() || pattern.empty() || start < 0) {
        return Extensions::kNotFound;
    }
    return std::max(Extensions::IndexOf(source, pattern, start), -1);
}

/// The last match, or -1. An empty pattern is found at the end.
inline int listLastIndexOf(std::span<const std::uint8_t> list, std::span<const std::uint8_t> pattern) {
    const auto found = std::ranges::find_end(list, pattern);
    return found.empty() && !pattern.empty() ? -1 : static_cast<int>(found.begin() - list.begin());
}

/// The first element that satisfies `predicate`, or a default-constructed one.
template <std::ranges::input_range Sequence, class Predicate>
std::ranges::range_value_t<Sequence> FirstOrDefault(const Sequence& sequence, Predicate predicate) {
    const auto found = std::ranges::find_if(sequence, predicate);
    return found == std::ranges::end(sequence) ? std::ranges::range_value_t<Sequence>{} : *found;
}

}  // namespace PCLUtility
