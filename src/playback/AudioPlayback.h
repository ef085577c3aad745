#pragma once

#include <stop_token>

class HMediaStreamSource;
class PlaybackControl;

/// An audio player's thread: pulls and decodes samples at the speed at which they sound, with or without a sound
/// device, until it is stopped or the source is disposed.
void PlayAudio(HMediaStreamSource& source, PlaybackControl& control, std::stop_token stop);
