/*
 * Saves the screen as numbered PNG files in a folder, one for each frame whose number is a
 * multiple of the interval. A failed write is logged and the run goes on; the failing flag holds
 * back further lines until a write succeeds.
 */
#include "engine/render/PngBackend.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace fs = std::filesystem;

PngBackend::PngBackend(std::string directory, int everyFrames) : directory_(std::move(directory)) {
  SetEveryFrames(everyFrames);
  if (directory_.empty()) throw std::runtime_error("png rendering: no folder given");
  std::error_code ec;
  fs::create_directories(directory_, ec);
  // The folder's existence decides, not the error code, which only supplies the reason.
  if (!fs::is_directory(directory_))
    throw std::runtime_error("png rendering: cannot use folder \"" + directory_ + "\": " + (ec ? ec.message() : "not a folder"));
}

void PngBackend::SetEveryFrames(int frames) {
  if (frames < 1) throw std::invalid_argument("png rendering: a file every " + std::to_string(frames) + " frames is not possible; give 1 or more");
  everyFrames_ = frames;
}

std::string PngBackend::FramePath(int64_t frame) const {
  // Six digits keep names in frame order up to 999999; larger numbers get longer, and even a
  // 64-bit one fits in 32 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frame));
  return (fs::path(directory_) / name).string();
}

void PngBackend::OnRender() {
  const int64_t frame = Time::FrameCount();
  if (frame % everyFrames_ != 0) return;
  // Outside the try block, so a drawing error passes to the caller, unlike a write error.
  const RgbaImage& image = offscreen_.Render();
  const std::string path = FramePath(frame);
  try {
    ImageCodec::WritePng(path, image);
  } catch (const std::exception& e) {
    // One line when writing starts to fail (a full disk would otherwise fill the log).
    if (!failing_) Debug::LogError(std::string("png rendering: ") + e.what());
    failing_ = true;
    return;
  }
  if (failing_) Debug::Log("png rendering: writing works again with \"" + path + "\"");
  failing_ = false;
  // Path and count change only after a successful write.
  lastWritten_ = path;
  ++framesDrawn_;
}

}  // namespace engine
