#pragma once

#include <QByteArray>
#include <optional>

#include "cameras/discovery/DiscoveredDevice.h"

/// A WS-Discovery Probe for ONVIF network video transmitters, with a fresh message identifier.
QByteArray MakeProbeMessage();

/// The WS-Discovery Resolve that follows every Probe; always the same bytes.
QByteArray MakeResolveMessage();

/// The camera that a datagram announces: an ONVIF probe or resolve match, or the phone-camera app's JSON.
/// Nothing for other devices, for answers without an address or with a very long one, and for anything unreadable.
/// Of long texts and lists the device keeps only the beginning, but its addresses whole.
std::optional<DiscoveredDevice> ParseDiscoveryAnswer(const QByteArray& datagram);
