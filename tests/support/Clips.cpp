/*
 * Has ffmpeg synthesize a video as a child process, with no media file as input, and waits for it
 * to finish. Each colour becomes one generated input, a concat filter joins them in order, and an
 * optional tone is one more input. The argument list is built in the order ffmpeg reads it.
 */
#include "Clips.h"

#include <sys/wait.h>

#include <stdexcept>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace tavrel::test {

namespace fs = std::filesystem;

fs::path MakeClip(const fs::path& file, const ClipRecipe& recipe) {
  fs::create_directories(file.parent_path());
  const std::string size = std::to_string(recipe.width) + "x" + std::to_string(recipe.height);
  const std::string seconds = std::to_string(recipe.secondsEach);
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  std::string filter;
  for (size_t i = 0; i < recipe.colours.size(); ++i) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "color=c=" + recipe.colours[i] + ":s=" + size + ":r=" + std::to_string(recipe.fps) + ":d=" + seconds});
    // Two colours give the filter "[0:v][1:v]concat=n=2:v=1:a=0[v]".
    filter += "[" + std::to_string(i) + ":v]";
  }
  filter += "concat=n=" + std::to_string(recipe.colours.size()) + ":v=1:a=0[v]";
  if (recipe.withAudio) {  // inputs go before every output option
    const std::string total = std::to_string(recipe.secondsEach * static_cast<double>(recipe.colours.size()));
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + total});
  }
  args.insert(args.end(), {"-filter_complex", filter, "-map", "[v]"});
  // The tone was added after the colour inputs, so its index equals their count: "2:a" with two
  // colours.
  if (recipe.withAudio) args.insert(args.end(), {"-map", std::to_string(recipe.colours.size()) + ":a", "-c:a", "aac", "-b:a", "64k"});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", "-threads", "1", "-movflags", "+faststart", file.string()});
  const fs::path log = file.string() + ".ffmpeg.log";
  const pid_t pid = SpawnLogged(args, log);
  int status = 0;
  // The throw comes before the log is removed, so a failed run leaves its log beside the clip.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("ffmpeg could not make " + file.string() + ": " + ReadFile(log));
  fs::remove(log);
  return file;
}

}  // namespace tavrel::test
