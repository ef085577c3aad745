#include "core/ByteOrder.h"

#include "platform/Error.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>

QString PCLUtility::GetStringFromUintBigEndian(std::uint32_t value) {
    return QString::fromUtf8(QByteArrayView(GetByteArrayBigEndian(value).data(), sizeof value));
}

std::uint32_t PCLUtility::ToUIntBigEndian(std::span<const std::uint8_t> bytes, std::size_t index) {
    if (index > bytes.size() || bytes.size() - index < sizeof(std::uint32_t)) {
        throw Error(ErrorKind::InvalidArgument, "There are fewer than four bytes at the index.");
    }
    return qFromBigEndian<std::uint32_t>(bytes.data() + index);
}

QString PCLUtility::ToLittleEndianString(const QString& sHEX) {
    QString sReversed;
    if (sHEX.size() % 2 == 0) {
        for (qsizetype i = sHEX.size() - 2; i >= 0; i -= 2) {
            sReversed += sHEX.sliced(i, 2);
        }
    }
    return sReversed;
}

std::vector<std::uint8_t> PCLUtility::StringToByteArray(const QString& sHEX) {
    const QByteArray digits = sHEX.toLatin1();
    if (digits.size() % 2 != 0) {
        throw Error(ErrorKind::InvalidArgument, "A hexadecimal text must have an even length.");
    }
    if (!std::ranges::all_of(digits, [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        throw Error(ErrorKind::InvalidData, "The text holds a character that is not a hexadecimal digit.");
    }
    const QByteArray bytes = QByteArray::fromHex(digits);
    return {bytes.begin(), bytes.end()};
}
