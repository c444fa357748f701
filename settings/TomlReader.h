// The TOML reader as this project includes it (compiled in, header-only). The reader asserts
// things about its input that some malformed texts break ("a = [[[[}}}}"): with plain
// assertions that is an abort in a development build and undefined behaviour in a release
// build. Here every such assertion, in every build, throws TomlReaderFault instead, which the
// settings readers report as a syntax error of the file. Include this header, never the
// reader's own, so every file of a program sees the reader built the same way.
#pragma once

#include <stdexcept>

namespace Common {

class TomlReaderFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Common

#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) ((expr) ? static_cast<void>(0) : throw ::Common::TomlReaderFault("a text the reader cannot take (it breaks the reader's own assumption " #expr ")"))
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")
