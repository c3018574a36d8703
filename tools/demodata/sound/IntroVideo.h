#pragma once

#include <string>

namespace demodata
{

/// The intro's file name in the data folder.
constexpr const char* kIntroFile = "quillori.m4v";
/// The intro's length in seconds.
constexpr int kIntroSeconds = 8;

/// Writes the intro "quillori.m4v" into `dataDir` with ffmpeg: an MP4 of H.264 video (256x150,
/// 25 frames per second, warm red for the first half, deep blue for the second) and AAC audio (a
/// 220 Hz tone), kIntroSeconds long, without time stamps or version strings so the same inputs
/// give the same bytes. False, with a line on stderr, when ffmpeg fails.
bool WriteIntroVideo(const std::string& dataDir);

} // namespace demodata
