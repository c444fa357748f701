// A fixture of the host interface's tests: a host whose started layer is one of the published
// test layers, whose entry methods the test calls directly and reads what they return, and the
// bad-argument table those layers answer ("ExceptionType: message" per case). Header only;
// included by host tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HotFixTestSupport.h"
#include "engine/script/ScriptClass.h"

namespace tavrel::hosttest {

class LayerHost {
 public:
  // `prefs`: the stored settings file the data root holds before the host starts.
  LayerHost(const std::string& layer, int platform, std::optional<std::vector<uint8_t>> prefs = {}) : w(platform) {
    if (prefs) WriteAll(PrefsFile(), *prefs);
    // Android and iOS read the layer from the local content folder, the desktop from the package.
    HostWorld::PlaceLayer(layer, platform == 0 ? w.PackageFolder() : w.DownloadFolder());
    w.Boot();
    w.ContentIsCurrent();
    started = w.StepUntilStarted();
  }
  // Runs the layer's entry method `method` with these arguments and gives what it returned.
  template <class... A>
  std::string Call(const char* method, const A&... args) {
    const engine::ScriptObject& entry = HotFixMgrTestAccess::Entry(*w.Host());
    return entry.Class().FindMethod(method, int(sizeof...(A))).template Call<std::string>(entry, args...);
  }

  fs::path Data() const { return w.Dir().Path() / "data"; }
  fs::path PrefsFile() const { return Data() / "PlayerPrefs.txt"; }

  HostWorld w;
  bool started = false;
};

// One case of bad arguments: the layer's Try(name) must give this exception type with a
// message that holds `message`.
struct BadArgument {
  const char* name;
  const char* exception;
  const char* message;
};

inline void ExpectEachFails(LayerHost& layer, const std::vector<BadArgument>& cases) {
  for (const BadArgument& c : cases) {
    const std::string got = layer.Call("Try", std::string(c.name));
    EXPECT_EQ(got.rfind(std::string(c.exception) + ": ", 0), 0u) << c.name << ": " << got;
    EXPECT_NE(got.find(c.message), std::string::npos) << c.name << ": " << got;
  }
}

}  // namespace tavrel::hosttest
