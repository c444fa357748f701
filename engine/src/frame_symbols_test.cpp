// Frame names for stack traces: the same text as the C library's backtrace_symbols for every
// kind of address a trace holds.
#include <execinfo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrameSymbols.h"

namespace {

std::vector<std::string> LibraryLines(std::vector<void*> addresses) {
  char** text = backtrace_symbols(addresses.data(), static_cast<int>(addresses.size()));
  std::vector<std::string> lines(text, text + addresses.size());
  std::free(text);
  return lines;
}

// The stack from this function's frame on (a sanitizer's wrapper of backtrace adds one of
// its own in front, which is dropped), so the caller's frame is the second.
[[gnu::noinline]] std::vector<void*> StackHere() {
  std::vector<void*> frames(64);
  frames.resize(static_cast<size_t>(backtrace(frames.data(), 64)));
  const auto caller = std::find(frames.begin(), frames.end(), __builtin_return_address(0));
  if (caller != frames.end() && caller - frames.begin() > 1) frames.erase(frames.begin(), caller - 1);
  return frames;
}

}  // namespace

// Exported, so that its frames are named.
[[gnu::noinline]] std::vector<void*> FrameSymbolsTestExportedCaller() {
  std::vector<void*> frames = StackHere();
  frames.push_back(nullptr);  // not a tail call
  frames.pop_back();
  return frames;
}

TEST(FrameSymbols, WritesWhatTheCLibraryWrites) {
  std::vector<void*> addresses = FrameSymbolsTestExportedCaller();
  const size_t stack = addresses.size();
  auto heap = std::make_unique<int>(7);
  int local = 0;
  // Code of the program (named and unnamed), of the C and C++ libraries and the maths one, a
  // function's very first byte, and addresses in no module's code.
  addresses.insert(addresses.end(), {reinterpret_cast<void*>(&FrameSymbolsTestExportedCaller),
                                     reinterpret_cast<void*>(reinterpret_cast<char*>(&FrameSymbolsTestExportedCaller) + 3),
                                     reinterpret_cast<void*>(&StackHere), reinterpret_cast<void*>(&std::malloc),
                                     reinterpret_cast<void*>(reinterpret_cast<char*>(&std::qsort) + 17),
                                     reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), heap.get(), &local,
                                     nullptr, reinterpret_cast<void*>(uintptr_t{1})});
  const std::vector<std::string> expected = LibraryLines(addresses);
  EXPECT_EQ(engine::detail::SymbolLines(addresses.data(), addresses.size()), expected);
  EXPECT_TRUE(std::any_of(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(stack),
                          [](const std::string& line) { return line.find("FrameSymbolsTestExportedCaller") != std::string::npos; }));
  // Again, and from another thread, with the tables made.
  std::vector<std::string> again;
  std::thread([&] { again = engine::detail::SymbolLines(addresses.data(), addresses.size()); }).join();
  EXPECT_EQ(again, expected);
}
