// hostapi_gen OUTPUT: writes the C# declarations of the native member table (the engine's
// entries and the host's sections) to OUTPUT, for
// the build of the host API assembly. The file is left untouched when its text is unchanged.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/script/NativeMembers.h"
#include "host/HostApi.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostapi_gen OUTPUT\n");
    return 2;
  }
  Tavrel::RegisterHostApi();
  const std::string text = engine::NativeMembers::CSharpDeclarations();
  std::ifstream existing(argv[1], std::ios::binary);
  std::ostringstream old;
  old << existing.rdbuf();
  if (existing && old.str() == text) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::fprintf(stderr, "hostapi_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
