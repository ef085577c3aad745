#pragma once

#include "mp4/BoxReader.h"

#include <array>
#include <concepts>
#include <vector>

namespace MP4 {

/// Carries the fields of a box to bytes or from a reader, most significant byte first. A box names its fields once,
/// in file order, so its reading and its writing cannot drift apart.
class FieldCoder {
public:
    explicit FieldCoder(Bytes& output) : _output(&output) {}
    explicit FieldCoder(BoxReader& input) : _input(&input) {}

    bool IsReading() const { return _input != nullptr; }
    /// True when the box being read has no more bytes; never while writing.
    bool AtEnd() const { return IsReading() && _input->Remaining() == 0; }

    /// Integers and arrays of integers, each as wide as its type.
    template <class... T>
    void operator()(T&... fields) {
        (Code(fields), ...);
    }

    /// A field that is in the file only under a condition.
    template <std::integral T>
    void If(bool bPresent, T& value) {
        if (bPresent) Code(value);
    }

    /// An integer that takes `uiWidth` bytes in the file.
    template <std::integral T>
    void Number(T& value, std::size_t uiWidth) {
        if (IsReading())
            value = static_cast<T>(_input->ReadNumber(uiWidth));
        else
            Put(static_cast<std::uint64_t>(value), uiWidth);
    }

    /// Bytes that are written as zeros and dropped when read.
    void Reserved(std::size_t uiWidth) {
        std::uint64_t uiZero = 0;
        Number(uiZero, uiWidth);
    }

    /// The entries of a list: `uiCount` of them when reading, all when writing.
    template <class T, std::invocable<T&> CodeEntry>
    void Entries(std::vector<T>& list, std::size_t uiCount, CodeEntry codeEntry) {
        if (!IsReading()) {
            for (T& entry : list) codeEntry(entry);
            return;
        }
        // The list grows with the bytes that really follow, never by what the count claims.
        list.clear();
        while (list.size() < uiCount) codeEntry(list.emplace_back());
    }

    /// A count, which is taken from the list when writing, and then the entries.
    template <std::integral Count, class T, std::invocable<T&> CodeEntry>
    void Table(Count& count, std::vector<T>& list, CodeEntry codeEntry) {
        count = static_cast<Count>(list.size());
        Code(count);
        Entries(list, count, codeEntry);
    }

    /// Bytes behind a 16-bit length.
    void Sized(Bytes& bytes);
    /// Every byte up to the end of the box.
    void Rest(Bytes& bytes);
    /// UTF-8 text up to a zero byte.
    void Text(QString& sText);

private:
    template <std::integral T>
    void Code(T& value) {
        Number(value, sizeof(T));
    }

    template <class T, std::size_t N>
    void Code(std::array<T, N>& values) {
        for (T& value : values) Code(value);
    }

    void Put(std::uint64_t uiValue, std::size_t uiWidth);

    Bytes* _output = nullptr;
    BoxReader* _input = nullptr;
};

/// Appends the low `uiWidth` bytes of a number, most significant first.
void AppendNumber(Bytes& bytes, std::uint64_t uiValue, std::size_t uiWidth);
void AppendBytes(Bytes& bytes, std::span<const std::uint8_t> more);

}  // namespace MP4
