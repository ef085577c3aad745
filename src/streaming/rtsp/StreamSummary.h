#pragma once

// An RTSP stream's state in words. Both texts begin with a line break, to follow what the decoder says first.

#include <map>

#include <QString>

#include "streaming/TransportProtocol.h"

struct StreamState;

/// For the user: encoding, transport, handshake time and counts.
QString DescribeStream(const StreamState& state, TransportProtocol transportProtocol);

/// For the log: units, time stamps, histograms, queues and the counts of logged messages.
QString SummariseStream(const StreamState& state, const std::map<QString, int>& logMessageCounts);
