#include "codec/VideoEncoding.h"

QString ToString(VideoEncoding encoding) {
    switch (encoding) {
        case VideoEncoding::JPEG: return "JPEG";
        case VideoEncoding::MPEG4: return "MPEG4";
        case VideoEncoding::H264: return "H264";
        case VideoEncoding::H265: return "H265";
    }
    return QString::number(static_cast<int>(encoding));
}
