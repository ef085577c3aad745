#include "streaming/rtp/PackeType.h"

QString ToString(PackeType pt) {
    switch (pt) {
        case PackeType::VideoRTP: return "VideoRTP";
        case PackeType::VideoRTPCP: return "VideoRTPCP";
        case PackeType::AudioRTP: return "AudioRTP";
        case PackeType::AudioRTPCP: return "AudioRTPCP";
    }
    return QString::number(static_cast<int>(pt));
}
