#include "mp4/Descriptors.h"

#include <bit>

namespace MP4 {

Bytes BaseDescriptor::OutputData() const {
    Bytes listData;
    PopulateData(listData);

    Bytes output{tag};
    const std::size_t uiSize = listData.size();
    for (int iShift = static_cast<int>(std::bit_width(uiSize | 1) - 1) / 7 * 7; iShift >= 0; iShift -= 7)
        output.push_back((uiSize >> iShift & 0x7F) | (iShift > 0 ? 0x80 : 0));
    AppendBytes(output, listData);
    return output;
}

void DecoderConfigDescriptor::PopulateData(Bytes& listData) const {
    listData.push_back(objectTypeIndication);
    AppendNumber(listData, streamType << 2 | (upStream ? 2 : 0) | 1, 1);
    AppendNumber(listData, bufferSizeDB, 3);
    AppendNumber(listData, maxBitrate, 4);
    AppendNumber(listData, avgBitrate, 4);
    for (const auto& info : listDecoderSpecificInfo) AppendBytes(listData, info.OutputData());
    for (const auto& index : listprofileLevelIndicationIndexDescr) AppendBytes(listData, index.OutputData());
}

void ES_Descriptor::PopulateData(Bytes& listData) const {
    AppendNumber(listData, ES_ID, 2);
    listData.push_back((streamDependenceFlag ? 0x80 : 0) | (URL_Flag ? 0x40 : 0) | (OCRstreamFlag ? 0x20 : 0) |
                       (streamPriority & 0x1F));
    if (streamDependenceFlag) AppendNumber(listData, dependsOn_ES_ID, 2);
    if (URL_Flag) {
        const QByteArray url = URLstring.toUtf8().left(0xFF);
        AppendNumber(listData, url.size(), 1);
        listData.insert(listData.end(), url.begin(), url.end());
    }
    if (OCRstreamFlag) AppendNumber(listData, OCR_ES_Id, 2);
    AppendBytes(listData, decConfigDescr.OutputData());
    AppendBytes(listData, slConfigDescr.OutputData());
}

void ESDBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    bLoaded = bLoaded || code.IsReading();
    if (bLoaded) {
        code.Rest(listLoadedData);
    } else {
        Bytes descriptor = esDescriptor.OutputData();
        code.Rest(descriptor);
    }
}

}  // namespace MP4
