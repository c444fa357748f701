// The publisher as the content team and the build run it: a real process, real files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/LayerManifest.h"
#include "content/DataHelperGet.h"
#include "content/VersionFile.h"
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

namespace {

// The file map entries of a version file, by path.
std::map<std::string, std::string> EntriesByPath(const fs::path& versionFile) {
  const auto lines = Tavrel::VersionFile::SplitLines(tavrel::test::ReadFile(versionFile), true);
  std::string fault;
  const auto entries = Tavrel::VersionFile::ParseFileMap(lines.at(6), &fault);
  EXPECT_TRUE(entries) << fault;
  std::map<std::string, std::string> byPath;
  if (entries)
    for (const auto& e : *entries) byPath[std::string(e.path)] = std::string(e.text);
  return byPath;
}

// A whole server tree from a content folder (the game layer's files with their manifest among
// them); publishing again after a change changes only the changed files' entries.
TEST(PublishCommand, TreeListsEveryFileAndRepublishingChangesOnlyChangedEntries) {
  tavrel::test::TempDir dir;
  const std::string key = (dir.Path() / "k.pem").string();
  ASSERT_EQ(Publish(dir, {"keygen", "--private", key}).status, 0);
  WriteBytes(dir.Path() / "Game.dll", std::vector<uint8_t>{'M', 'Z', 1, 2, 3});
  WriteBytes(dir.Path() / "Game.pdb", std::vector<uint8_t>{'B', 'S', 'J', 'B'});
  const fs::path content = dir.Path() / "content";
  ASSERT_EQ(Publish(dir, {"game-layer", "--settings", kSettings, "--key", key, "--assembly", (dir.Path() / "Game.dll").string(), "--symbols",
                          (dir.Path() / "Game.pdb").string(), "--out", content.string(), "--layer-version", "1", "--flavour", "none"})
                .status,
            0);
  dir.Write("content/Data/packs/a.ab", "pack a");
  dir.Write("content/Data/packs/b.ab", "pack b");
  const fs::path root = dir.Path() / "root";
  const std::vector<std::string> tree = {"tree", "--in", (content / "Data").string(), "--out", root.string(), "--res-ver", "3", "--show-ver", "3.0.1"};
  const Result first = Publish(dir, tree);
  ASSERT_EQ(first.status, 0) << first.err;
  const fs::path versionFile = root / "Android/3/Data/version.txt";
  const auto lines = Tavrel::VersionFile::SplitLines(tavrel::test::ReadFile(versionFile));
  EXPECT_EQ(lines[1], "3");
  EXPECT_EQ(lines[5], "3.0.1");
  auto before = EntriesByPath(versionFile);
  ASSERT_EQ(before.size(), 5u);
  for (const char* path : {"1003/10031", "1003/10032", "1003/layer.manifest", "packs/a.ab", "packs/b.ab"}) {
    ASSERT_TRUE(before.count(path)) << path;
    EXPECT_EQ(tavrel::test::ReadFile(root / "Android/3/Data" / path), tavrel::test::ReadFile(content / "Data" / path));
    const auto sha = Tavrel::VersionFile::ParseFileMap(before[path], nullptr)->at(0);
    EXPECT_EQ(*sha.size, static_cast<int32_t>(fs::file_size(content / "Data" / path)));
    EXPECT_EQ(sha.sha256.size(), 64u);
  }
  EXPECT_EQ(before["packs/a.ab"].substr(0, 4), "0,1,");

  dir.Write("content/Data/packs/a.ab", "pack a, new");
  dir.Write("content/Data/packs/c.ab", "pack c");
  ASSERT_EQ(Publish(dir, tree).status, 0);
  auto after = EntriesByPath(versionFile);
  EXPECT_EQ(after.size(), 6u);
  EXPECT_EQ(after["packs/a.ab"].substr(0, 4), "0,2,") << "the next stamp";
  EXPECT_NE(after["packs/a.ab"], before["packs/a.ab"]);
  EXPECT_EQ(after["packs/c.ab"].substr(0, 4), "0,1,");
  for (const char* same : {"1003/10031", "1003/10032", "1003/layer.manifest", "packs/b.ab"}) EXPECT_EQ(after[same], before[same]) << same;

  // An older app's version is pointed at the new one; the inner version file; the vendor layout.
  ASSERT_EQ(Publish(dir, {"tree", "--in", (content / "Data").string(), "--out", root.string(), "--res-ver", "4", "--show-ver", "4.0", "--outdates", "3"}).status, 0);
  EXPECT_EQ(Tavrel::VersionFile::SplitLines(tavrel::test::ReadFile(versionFile))[1], "4");
  const fs::path inner = dir.Path() / "InnerVersion.txt";
  ASSERT_EQ(Publish(dir, {"inner-version", "--out", inner.string(), "--res-ver", "3", "--show-ver", "3.0", "--date-ver", "20261224"}).status, 0);
  EXPECT_EQ(tavrel::test::ReadFile(inner), "\n20261224\n\n3\n\n0\n\n3.0\n");
  ASSERT_EQ(Publish(dir, {"vendor-tree", "--in", (content / "Data").string(), "--out", root.string(), "--channel", "tv", "--app-res-ver", "3",
                          "--res-ver", "9", "--vendor-base", "cdn/tv", "--show-ver", "9.0", "--video-ver", "v2"})
                .status,
            0);
  const auto map = Tavrel::VersionFile::SplitLines(tavrel::test::ReadFile(root / "quenda/tv/MapVersion/3/version.txt"));
  EXPECT_EQ(map[3], "9");
  EXPECT_EQ(map[9], "v2");
  EXPECT_EQ(EntriesByPath(root / "cdn/tv/9/1003/10033").size(), 6u);
  EXPECT_EQ(tavrel::test::ReadFile(root / "cdn/tv/9/packs/c.ab"), "pack c");

  // Wrong use.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"tree", "--in", (content / "Data").string(), "--out", root.string(), "--res-ver", "../x", "--show-ver", "1"},
           {"tree", "--in", (content / "Data").string(), "--out", root.string(), "--res-ver", "1", "--show-ver", "1", "--platform", "Mac"},
           {"vendor-tree", "--in", (content / "Data").string(), "--out", root.string(), "--channel", "tv", "--app-res-ver", "3", "--res-ver", "9",
            "--vendor-base", "/abs", "--show-ver", "9"}})
    EXPECT_EQ(Publish(dir, bad).status, 2) << bad[6];
  dir.Write("content/Data/bad;name", "x");
  const Result refused = Publish(dir, tree);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("bad;name"), std::string::npos) << refused.err;
}

}  // namespace
