#pragma once

#include <QString>

/// The kind of a received packet, known from the interleaved channel or the UDP socket on which it came.
enum class PackeType { VideoRTP = 0, VideoRTPCP = 1, AudioRTP = 2, AudioRTPCP = 3 };

/// The enumerator's name; the number of any other value.
QString ToString(PackeType pt);
