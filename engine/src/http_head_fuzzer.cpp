// What a server sends in an answer's head, line by line, and the texts the transports check or
// parse: answer lines, request header fields, lengths, byte ranges, URLs and their schemes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/WebRequest.h"

namespace {

bool Trimmed(std::string_view t) { return t.empty() || (t.front() != ' ' && t.back() != ' ' && t.front() != '\t' && t.back() != '\t'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    const engine::AnswerHeadLine head = engine::ReadAnswerHeadLine(line);
    if (head.kind == engine::AnswerHeadLine::Kind::Header) {
      if (head.name.empty() || !Trimmed(head.name) || !Trimmed(head.value)) std::abort();
      (void)engine::CheckHeaderField(head.name, head.value);
    }
    int64_t first = 0, last = 0;
    if (engine::ParseByteRange(line, first, last) && (first < 0 || (last != -1 && last < first))) std::abort();
    if (engine::ParseContentLength(line) < -1) std::abort();
    engine::ContentRange range;
    if (engine::ParseContentRange(line, range)) {
      if (range.size < -1 || (range.first >= 0 && (range.last < range.first || (range.size >= 0 && range.last >= range.size)))) std::abort();
      (void)engine::CheckDownloadAnswer(206, range.first, line, "fuzz");
    }
    const std::string scheme = engine::UrlScheme(line);
    for (char c : scheme)
      if (c >= 'A' && c <= 'Z') std::abort();
    // Encoding is done once: what went out encoded goes out the same again.
    const std::string encoded = engine::EncodeUrl(line);
    if (engine::EncodeUrl(encoded) != encoded) std::abort();
    (void)engine::CheckUrl(encoded);
  }
  return 0;
}
