#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>

/// The bytes of a hexadecimal text; blanks are ignored.
inline std::vector<std::uint8_t> FromHex(const std::string& sHex) {
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(sHex));
    return {bytes.begin(), bytes.end()};
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
    return QByteArrayView(bytes).toByteArray().toHex().toStdString();
}
