// The stored settings file as any disk may hand it back (cut short, tampered, filled with
// anything): it reads or is refused with a reason, never a crash, and what reads is written
// back to a text that reads to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/HostApiControlPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Tavrel::PrefsStore store("");  // no file: nothing is read or written
  if (!Tavrel::PrefsStore::Parse(text, store).empty()) return 0;
  const std::string written = store.Text();
  Tavrel::PrefsStore again("");
  if (!Tavrel::PrefsStore::Parse(written, again).empty() || again.Text() != written) std::abort();
  return 0;
}
