#include "engine/Utf16.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// The code point of the well-formed sequence at `i`, and its length; length 0 when the byte
// at `i` does not start one.
std::pair<char32_t, size_t> Decode(const unsigned char* s, size_t n, size_t i) {
  const unsigned char b = s[i];
  size_t extra;
  char32_t c;
  char32_t minimum;
  if (b < 0x80) return {b, 1};
  if (b >= 0xC2 && b <= 0xDF) {
    c = b & 0x1F, extra = 1, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    c = b & 0x0F, extra = 2, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    c = b & 0x07, extra = 3, minimum = 0x10000;
  } else {
    return {0, 0};
  }
  for (size_t k = 1; k <= extra; ++k) {
    if (i + k >= n || (s[i + k] & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (s[i + k] & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, extra + 1};
}

// Narrows the run of ASCII characters that starts `s` into `to` (room for `n`); returns its
// length. Sixteen characters at a time: tested as four words, narrowed as one vector.
size_t NarrowAscii(char* to, const char16_t* s, size_t n) {
  size_t i = 0;
#if defined(__GNUC__)
  using Units = uint16_t __attribute__((vector_size(32)));
  using Bytes = uint8_t __attribute__((vector_size(16)));
  constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80u;
  for (; i + 16 <= n; i += 16) {
    Units units;
    std::memcpy(&units, s + i, sizeof units);
    uint64_t words[4];
    std::memcpy(words, &units, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) & kNotAscii) break;
    const Bytes bytes = __builtin_convertvector(units, Bytes);
    std::memcpy(to + i, &bytes, sizeof bytes);
  }
#endif
  for (; i < n && s[i] < 0x80; ++i) to[i] = static_cast<char>(s[i]);
  return i;
}

// The same onto the end of `out`.
size_t AppendAsciiRun(std::string& out, const char16_t* s, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  const size_t run = NarrowAscii(out.data() + at, s, n);
  out.resize(at + run);
  return run;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text, BadText bad) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const auto [c, length] = Decode(s, n, i);
    if (length == 0) {
      if (bad == BadText::Refuse) {
        throw TextError("bytes that are not UTF-8 at byte " + std::to_string(i) + " of " + std::to_string(n));
      }
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    AppendUtf16(out, c);
    i += length;
  }
  return out;
}

void Utf16ToUtf8(std::u16string_view text, BadText bad, std::string& out, size_t spare) {
  const size_t n = text.size();
  if (out.capacity() < n + spare) {
    // What `out` held is not kept: it is not copied over either. Some room to spare, for the
    // next text a little longer.
    out.clear();
    out.reserve(n + n / 8 + spare);
  }
  // The leading run of ASCII, all of most texts, is narrowed over what `out` held: only the part
  // of it beyond that is filled first.
  if (out.size() < n) out.resize(n);
  size_t i = NarrowAscii(out.data(), text.data(), n);
  out.resize(i);
  for (; i < n; ++i) {
    // Runs of ASCII are narrowed as a whole.
    i += AppendAsciiRun(out, text.data() + i, n - i);
    if (i == n) break;
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (bad == BadText::Refuse) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        throw TextError("a lone surrogate (U+" + std::string(unit) + ") at character " + std::to_string(i) + " of " + std::to_string(n));
      } else {
        c = kReplacement;
      }
    }
    AppendUtf8(out, c);
  }
}

std::string Utf16ToUtf8(std::u16string_view text, BadText bad, size_t spare) {
  std::string out;
  Utf16ToUtf8(text, bad, out, spare);
  return out;
}

}  // namespace engine
