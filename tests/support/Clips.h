// Test videos made by ffmpeg: a run of solid-colour segments of known length, with or without
// a sine tone, in an H.264 MP4 with a key frame every ten frames (so exact seeks are quick).
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::test {

struct ClipRecipe {
  std::vector<std::string> colours = {"red"};  // ffmpeg colour names or 0xRRGGBB, one segment each
  double secondsEach = 1.0;
  int width = 320;
  int height = 240;
  int fps = 30;
  bool withAudio = false;
};

// Writes the clip to `file` (parents created); throws with ffmpeg's output when it fails.
std::filesystem::path MakeClip(const std::filesystem::path& file, const ClipRecipe& recipe);

}  // namespace tavrel::test
