#pragma once

namespace FfmpegInitializer {
/// Prepares FFmpeg for this process. Only the first call does anything.
void Initialize();
}  // namespace FfmpegInitializer
