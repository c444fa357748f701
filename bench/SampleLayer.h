// The sample game layer as the benchmarks load it: the host API assembly and the layer, each
// with its symbols, from the build's script folder (TAVREL_SCRIPT_BUILD_DIR, which the targets
// that load it are given), into a script domain. Header only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/script/ScriptDomain.h"

namespace bench {

// A file below the build's script folder; the benchmark `who` ends with a clear line when it
// is missing.
inline std::vector<uint8_t> ReadBuiltScript(const std::string& relative, const char* who) {
  std::ifstream in(std::string(TAVREL_SCRIPT_BUILD_DIR) + "/" + relative, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s (build the script assemblies)\n", who, relative.c_str());
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void LoadSampleLayer(engine::ScriptDomain& domain, const char* who) {
  domain.LoadAssembly("HostApi.dll", ReadBuiltScript("HostApi.dll", who), ReadBuiltScript("HostApi.dll.mdb", who),
                      engine::ScriptAssemblyRole::Host);
  domain.LoadAssembly("HotFixDomain.dll", ReadBuiltScript("SampleGame/HotFixDomain.dll", who),
                      ReadBuiltScript("SampleGame/HotFixDomain.dll.mdb", who));
}

}  // namespace bench
