// Version files and file maps from outside: the reader gives lines and either entries that
// keep every promise (a usable path, each path once, the text as given) or one fault line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "content/VersionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace VF = Tavrel::VersionFile;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = VF::SplitLines(text, true);
  for (const auto& line : lines)
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) std::abort();
  for (const auto& line : {std::string(text), lines.size() > 6 ? lines[6] : std::string()}) {
    std::string fault;
    const auto entries = VF::ParseFileMap(line, &fault);
    if (!entries) {
      if (fault.empty()) std::abort();
      continue;
    }
    std::set<std::string_view> paths;
    for (const auto& e : *entries) {
      if (!VF::CheckPath(e.path).empty() || !paths.insert(e.path).second) std::abort();
      if (e.text.find(';') != std::string::npos) std::abort();
    }
  }
  return 0;
}
