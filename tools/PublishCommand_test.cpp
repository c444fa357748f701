// The publisher as the content team and the build run it: a real process, real files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/LayerManifest.h"
#include "content/DataHelperGet.h"
#include "tools/Publisher.h"

namespace {

namespace fs = std::filesystem;
using namespace Tavrel::Publish;

const std::string kSettings = std::string(TAVREL_SOURCE_DIR) + "/config/tavrel.toml";

struct Result {
  int status;
  std::string out, err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Result Publish(const tavrel::test::TempDir& dir, const std::vector<std::string>& args) {
  std::string command = Quote(TAVREL_PUBLISH_BINARY);
  for (const auto& a : args) command += " " + Quote(a);
  const fs::path out = dir.Path() / "stdout", err = dir.Path() / "stderr";
  const int raw = std::system((command + " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, tavrel::test::ReadFile(out), tavrel::test::ReadFile(err)};
}

TEST(PublishCommand, KeygenThenGameLayerGivesContentTheHostAccepts) {
  tavrel::test::TempDir dir;
  const std::string key = (dir.Path() / "publisher.pem").string();
  const Result made = Publish(dir, {"keygen", "--private", key, "--public-hex"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string publicHex = made.out.substr(0, made.out.find('\n'));
  ASSERT_EQ(publicHex.size(), 64u) << made.out;
  EXPECT_EQ(made.out, publicHex + "\n");
  EXPECT_EQ(Publish(dir, {"public-key", "--key", key}).out, made.out);

  const std::vector<uint8_t> dll{'M', 'Z', 0x90, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04};
  WriteBytes(dir.Path() / "Game.dll", dll);
  WriteBytes(dir.Path() / "Game.pdb", std::vector<uint8_t>{'B', 'S', 'J', 'B'});
  const fs::path content = dir.Path() / "content";
  const Result published = Publish(dir, {"game-layer", "--settings", kSettings, "--key", key, "--assembly", (dir.Path() / "Game.dll").string(),
                                         "--symbols", (dir.Path() / "Game.pdb").string(), "--out", content.string(), "--layer-version",
                                         "3.0", "--flavour", "release"});
  ASSERT_EQ(published.status, 0) << published.err;

  const auto tableA = ReadContentTables(kSettings).a;
  const auto restored = Tavrel::DataHelperGet(kGameLayerUp, kGameLayerDown, tableA).GetData(ReadBytes(content / kAssemblyFile));
  EXPECT_EQ(restored, dll);
  std::string whyNot;
  const auto manifest = Tavrel::ReadSignedLayerManifest(ReadBytes(content / kManifestFile), publicHex, &whyNot);
  ASSERT_TRUE(manifest) << whyNot;
  EXPECT_EQ(manifest->version.Text(), "3.0");
  EXPECT_TRUE(manifest->Covers(Tavrel::GameLayerFiles::kAssemblyName, restored, &whyNot)) << whyNot;

  // The store command, as asset packs are prepared for the content stream (table B).
  const Result stored = Publish(dir, {"store", "--settings", kSettings, "--table", "b", "--up", "16", "--down", "8", "--in",
                                      (dir.Path() / "Game.pdb").string(), "--out", (dir.Path() / "pack.ab").string()});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(ReadBytes(dir.Path() / "pack.ab"), StoreBytes(ReadBytes(dir.Path() / "Game.pdb"), ReadContentTables(kSettings).b, 16, 8));
}

TEST(PublishCommand, WrongUseSaysWhatIsWrong) {
  tavrel::test::TempDir dir;
  const std::string existing = dir.Write("existing.pem", "keep me").string();
  const std::string devKey = std::string(TAVREL_SOURCE_DIR) + "/tools/dev-keys/dev-content.pem";
  WriteBytes(dir.Path() / "a.dll", std::vector<uint8_t>{'M', 'Z', 0});
  WriteBytes(dir.Path() / "a.pdb", std::vector<uint8_t>{1});
  const std::string dll = (dir.Path() / "a.dll").string(), pdb = (dir.Path() / "a.pdb").string(), out = (dir.Path() / "o").string();
  auto gameLayer = [&](const std::string& key, const std::string& version, const std::string& flavour) {
    return std::vector<std::string>{"game-layer", "--settings", kSettings, "--key", key, "--assembly", dll, "--symbols", pdb,
                                    "--out", out, "--layer-version", version, "--flavour", flavour};
  };
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "no command given"},
      {{"publish"}, 2, "unknown command \"publish\""},
      {{"keygen"}, 2, "missing --private"},
      {{"keygen", "--private"}, 2, "--private needs a value"},
      {{"game-layer", "--settings", kSettings, "--assembly", "a.dll", "--symbols", "a.pdb", "--out", "o"}, 2, "missing --key"},
      {{"game-layer", "--colour", "red"}, 2, "unknown argument \"--colour\""},
      {{"store", "--table", "c"}, 2, "--table expects a or b"},
      {{"store", "--table", "a", "--up", "4x", "--down", "1"}, 2, "--up expects a whole number"},
      {{"keygen", "--private", existing}, 1, "existing.pem"},
      {gameLayer(existing, "1", "none"), 1, "not an unencrypted PEM private key"},
      {gameLayer(devKey, "1", "stable"), 1, "content for the stable flavour needs the deployment's own key"},
      {gameLayer(devKey, "1", "release"), 1, "content for the release flavour needs the deployment's own key"},
      {gameLayer(devKey, "1.x", "none"), 2, "--layer-version expects one to four whole numbers"},
      {gameLayer(devKey, "1", "beta"), 1, "\"beta\" is none of none, test, stable and release"},
      {{"game-layer", "--settings", kSettings, "--key", devKey, "--assembly", dll, "--symbols", pdb, "--out", out, "--flavour", "none"}, 2,
       "missing --layer-version"},
  };
  for (const auto& c : cases) {
    const Result r = Publish(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(tavrel::test::ReadFile(existing), "keep me");
  EXPECT_FALSE(fs::exists(out)) << "nothing refused is published";
}

}  // namespace
