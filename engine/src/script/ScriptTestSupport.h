// Fixtures of the script-domain tests: the runtime (JIT, or the interpreter when the
// environment says TAVREL_SCRIPT_EXECUTION=interpreter; CTest runs every case both ways), the
// assemblies the build compiled, and their sources for line numbers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptRuntime.h"

namespace tavrel::test {

engine::ScriptRuntime& StartScriptRuntime();

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// A file the build wrote under its script folder ("TestLayers/Probe.dll").
std::filesystem::path ScriptBuildPath(std::string_view relative);
// A file of the script sources ("TestLayers/Probe.cs").
std::filesystem::path ScriptSourcePath(std::string_view relative);
// The 1-based number of the first line of `file` that contains `marker`; 0 when none does.
int LineOf(const std::filesystem::path& file, std::string_view marker);

// Loads the host API assembly (with its symbols) into `domain`.
void LoadHostApi(engine::ScriptDomain& domain);
// Loads the host API and the layer built at `relative`, under `fileName`.
void LoadLayer(engine::ScriptDomain& domain, std::string_view relative, std::string_view fileName = "HotFixDomain.dll");

// A domain of its own with the host API and one layer, and the layer's entry object.
struct LoadedLayer {
  explicit LoadedLayer(std::string_view relative);
  // Calls the entry method `name` taking as many parameters as given here.
  template <class R = void, class... A>
  R Call(const char* name, const A&... args) const {
    return entry.FindMethod(name, int(sizeof...(A))).template Call<R>(object, args...);
  }
  engine::ScriptDomain domain;
  engine::ScriptClass entry;
  engine::ScriptObject object;
};

// Tests of the facility: the runtime started, and the host hooks empty again afterwards.
// The embedded runtime stops its threads with signals behind the thread sanitizer's back and
// hangs now and then under it, so its tests run in the other builds only.
#if defined(__SANITIZE_THREAD__)
#define TAVREL_SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "the embedded runtime does not run under the thread sanitizer"
#else
#define TAVREL_SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAVREL_SKIP_UNDER_THREAD_SANITIZER();
    StartScriptRuntime();
  }
  void TearDown() override { engine::ScriptHost::Hooks() = {}; }
};

// Tests on the probe layer (TestLayers/Probe.cs), loaded into a domain of their own.
class ProbeTest : public ScriptTest {
 protected:
  void SetUp() override;
  // A new instance of a type of the probe layer or the core library.
  engine::ScriptObject Make(const char* fullName) const;
  std::unique_ptr<engine::ScriptDomain> domain;
};

}  // namespace tavrel::test
