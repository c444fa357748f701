// Names of code addresses for stack traces, written exactly as backtrace_symbols writes them
// ("file(symbol+0x12) [0xaddr]", "file(+0x1234) [0xaddr]", "[0xaddr]"), found in a table of
// each loaded module's exported symbols sorted by address, made once per module. The C
// library's own search goes through the module's whole symbol table for every address: for a
// program exported to name its functions, thousands of entries a frame.
// Thread rules: any thread; one lock guards the tables.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine::detail {

// One line per address, in order.
std::vector<std::string> SymbolLines(void* const* addresses, size_t count);

}  // namespace engine::detail
