// The game layers as the benchmarks load them (the sample layer, or a test layer): the host
// API assembly and the layer, each with its symbols, from the build's script folder
// (TAVREL_SCRIPT_BUILD_DIR, which the targets that load it are given), into a script domain.
// Header only.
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

// The host API and the layer built at `relative` ("SampleGame/HotFixDomain.dll", or a test layer
// "TestLayers/NAME.dll"), with their symbols.
inline void LoadLayer(engine::ScriptDomain& domain, const std::string& relative, const char* who) {
  domain.LoadAssembly("HostApi.dll", ReadBuiltScript("HostApi.dll", who), ReadBuiltScript("HostApi.dll.mdb", who),
                      engine::ScriptAssemblyRole::Host);
  domain.LoadAssembly("HotFixDomain.dll", ReadBuiltScript(relative, who), ReadBuiltScript(relative + ".mdb", who));
}

inline void LoadSampleLayer(engine::ScriptDomain& domain, const char* who) { LoadLayer(domain, "SampleGame/HotFixDomain.dll", who); }

}  // namespace bench
