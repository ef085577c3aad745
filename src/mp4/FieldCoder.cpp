#include "mp4/FieldCoder.h"

#include <limits>

namespace MP4 {

void AppendNumber(Bytes& bytes, std::uint64_t uiValue, std::size_t uiWidth) {
    while (uiWidth-- > 0) bytes.push_back(static_cast<std::uint8_t>(uiValue >> 8 * uiWidth));
}

void AppendBytes(Bytes& bytes, std::span<const std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void FieldCoder::Put(std::uint64_t uiValue, std::size_t uiWidth) {
    AppendNumber(*_output, uiValue, uiWidth);
}

void FieldCoder::Sized(Bytes& bytes) {
    if (IsReading()) {
        bytes = _input->Read(_input->ReadNumber(2));
        return;
    }
    if (bytes.size() > std::numeric_limits<std::uint16_t>::max())
        throw Error(ErrorKind::InvalidArgument, "A parameter set cannot be longer than 65535 bytes.");
    Put(bytes.size(), 2);
    AppendBytes(*_output, bytes);
}

void FieldCoder::Rest(Bytes& bytes) {
    if (IsReading())
        bytes = _input->Read(_input->Remaining());
    else
        AppendBytes(*_output, bytes);
}

void FieldCoder::Text(QString& sText) {
    if (IsReading()) {
        QByteArray utf8;
        while (!AtEnd()) {
            const auto character = static_cast<char>(_input->ReadNumber(1));
            if (character == '\0') break;
            utf8 += character;
        }
        sText = QString::fromUtf8(utf8);
        return;
    }
    const QByteArray utf8 = sText.toUtf8();
    _output->insert(_output->end(), utf8.begin(), utf8.end());
    _output->push_back(0);
}

}  // namespace MP4
