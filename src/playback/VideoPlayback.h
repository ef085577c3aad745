#pragma once

#include <stop_token>

class HMediaStreamSource;
class PlaybackControl;
class VideoCanvas;

/// A video player's thread: pulls, decodes and presents until it is stopped, the source is disposed, or the stream
/// proves undecodable, in which case it closes the source. The canvas may be null.
void PlayVideo(HMediaStreamSource& source, PlaybackControl& control, VideoCanvas* canvas, std::stop_token stop);
