// The update check against a real nginx serving trees the publisher's code made: each case
// sets up a server tree and a local content folder, runs the check by stepping the engine with
// exact frame times, and asserts the end state, the screen, the local version file byte for
// byte and the files on disk by hash.
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "content/ContentTree.h"
#include "content/DataHelperGet.h"
#include "content/LayerManifest.h"
#include "content/LocalFile.h"
#include "content/VersionFile.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/src/web/WebTestContent.h"
#include "engine/web/CurlTransport.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "FaultServer.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "update/DownLoadHelper.h"
#include "update/DownloadTestSupport.h"
#include "update/RecordingUpdateScreenView.h"
#include "util/UtilityScript.h"

namespace {

namespace fs = std::filesystem;
namespace VF = Tavrel::VersionFile;
namespace CT = Tavrel::ContentTree;
using Common::AppConfig;
using State = Tavrel::UpdateCheck::State;
using tavrel::test::ReadFile;
using tavrel::test::web::Sha256;

constexpr double kFrame = 1.0 / 60;
const std::string kBom = "\xEF\xBB\xBF";

// The engine, the main-thread helper with its downloader, a content folder to publish from,
// a server tree served by nginx, and a check on a recording screen.
class UpdateCheckTest : public ::testing::Test {
 public:
  explicit UpdateCheckTest(int platform = 1) : harness(engine::EngineOptions{.platform = platform}) {}

  void SetUp() override {
    engine::web::InstallCurlTransport();
    helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
    Common::DownLoadHelper::AttachTo(*helper);
    UseServer(nginx.Url(""));
    AppConfig::ServerIndex = -1;
    AppConfig::IsResDownLoad = true;
    AppConfig::IsUseQuendaRes = true;
    Inner("1");
    harness.StepFrames(1, kFrame);
  }
  void TearDown() override {
    AppConfig::ServerIndex = -1;
    AppConfig::IsResDownLoad = true;
    AppConfig::ResVer.clear();
    AppConfig::ShowVer.clear();
    AppConfig::DateVer.clear();
    AppConfig::InnerVer.clear();
    AppConfig::QuendaVideoVersion.clear();
    AppConfig::SetBuildChannel(Common::BuildChannel::QuendaAndroid);
  }

  void UseServer(std::string base, std::string fallback = {}) {
    if (!base.empty() && base.back() == '/') base.pop_back();
    Common::DeploymentSettings settings;
    settings.fallbackContentServer = fallback;
    settings.publicContentServer = base;
    settings.internalTestServer = base;
    settings.webTimeSource = vendor.Url("/time");
    settings.vendorServiceBase = vendor.Url("");
    settings.vendorSigningKey = Common::Secret("0123456789abcdef0123456789abcdef");
    Common::DeploymentSettings::SetCurrent(settings);
  }
  // The packed inner version file of an app built for resource version `resVer`.
  void Inner(const std::string& resVer) {
    harness.Streaming().Write("InnerVersion.txt", CT::InnerVersionText({.dateVer = "20261224", .resVer = resVer, .innerVer = "7", .showVer = "1.0.0"}));
  }
  // Publishes the content folder as version `resVer` with display version `showVer`.
  void Publish(const std::string& resVer = "1", const std::string& showVer = "1.0.1") {
    CT::PublishStandard(content.Path(), tree.Path(), "Android", {.dateVer = "20261225", .resVer = resVer, .innerVer = "7", .showVer = showVer});
  }
  fs::path ServerVersionFile(const std::string& resVer = "1") const { return tree.Path() / "Android" / resVer / "Data" / "version.txt"; }
  fs::path Local(const std::string& relative) const { return harness.Persistent().Path() / "Android" / "Data" / relative; }
  std::string LocalVersion() const { return fs::exists(Local("version.txt")) ? ReadFile(Local("version.txt")) : "(none)"; }

  // Starts the check and steps frames until it settles in a state of `done` (or the limit).
  bool Run(std::set<State> done = {State::Finished, State::Outdated, State::CheckError, State::NotEnoughSpace, State::AwaitingConfirmation}) {
    check._Show();
    return StepUntil([&] { return done.count(check.GetState()) > 0; });
  }
  bool StepUntil(const std::function<bool()>& cond) { return tavrel::test::web::StepUntil(harness.Engine(), cond, std::chrono::seconds(20)); }

  // The local version file the check must write after downloading, from the server's version
  // file: lines 0 to 5, then `unchanged` entries each with ";", then `downloaded` joined by ";".
  static std::string Expected(const std::string& serverText, const std::vector<std::string>& unchanged, const std::vector<std::string>& downloaded) {
    auto lines = VF::SplitLines(serverText);
    std::string map;
    for (const auto& e : unchanged) map += e + ";";
    for (size_t i = 0; i < downloaded.size(); ++i) map += (i ? ";" : "") + downloaded[i];
    lines[6] = map;
    for (size_t i = 7; i < lines.size(); ++i) lines[i].clear();
    return VF::Compose(lines);
  }
  static std::vector<std::string> Entries(const std::string& versionText) {
    std::string fault;
    const auto lines = VF::SplitLines(versionText, true);
    std::vector<std::string> texts;
    if (lines.size() < 7) return texts;
    auto parsed = VF::ParseFileMap(lines[6], &fault);
    if (parsed)
      for (auto& e : *parsed) texts.emplace_back(e.text);
    return texts;
  }
  void ExpectLocalFilesMatchServer() {
    for (const auto& entry : Entries(ReadFile(ServerVersionFile()))) {
      const std::string path(VF::ParseFileMap(entry, nullptr)->at(0).path);
      EXPECT_EQ(tavrel::test::download::FileHash(Local(path)), Sha256(ReadFile(content.Path() / path))) << path;
    }
  }

  tavrel::test::EngineHarness harness;
  tavrel::test::TempDir content;
  tavrel::test::TempDir tree;
  tavrel::test::NginxServer nginx{tree.Path()};
  tavrel::test::FaultServer vendor;
  tavrel::test::LogRecorder log;
  Common::CoroutineHelper* helper = nullptr;
  Tavrel::RecordingUpdateScreenView screen;
  int completions = 0;
  Tavrel::UpdateCheck check{screen, Tavrel::UpdateCheck::Options{.freeSpace = [this](const std::string&) { return freeBytes; }}};
  int64_t freeBytes = -1;

  void CountCompletions() {
    check.SetCompleteAC([this] { ++completions; });
  }
};

}  // namespace

namespace {

// The game layer as the publisher writes it into a content folder: the assembly and symbols
// (stored with the identity table, so stored and restored bytes are the same) and the manifest
// naming both, signed with the Ed25519 key in `key` (a PEM file), or not signed at all.
void WriteLayer(const tavrel::test::TempDir& content, const std::string& assembly, const fs::path& key, bool sign = true) {
  const std::string symbols = "symbols of " + assembly;
  auto bytes = [](const std::string& text) { return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()); };
  const std::string body = Tavrel::LayerManifestBody(*Tavrel::LayerVersion::Parse("1.0"), {{"10031", bytes(assembly)}, {"10032", bytes(symbols)}});
  content.Write("1003/10031", assembly);
  content.Write("1003/10032", symbols);
  if (!sign) {
    content.Write("1003/layer.manifest", body);
    return;
  }
  const fs::path in = content.Write("body.tmp", body), out = content.Path() / "signature.tmp";
  const std::string command = "openssl pkeyutl -sign -rawin -inkey '" + key.string() + "' -in '" + in.string() + "' -out '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  content.Write("1003/layer.manifest", Tavrel::SignedLayerManifest(body, bytes(ReadFile(out))));
  fs::remove(in);
  fs::remove(out);
}

// The deployment trusts the development key, and the layer's files are stored with the
// identity table (restored as they are); undone at the end of the test.
struct TrustedDevelopmentKey {
  TrustedDevelopmentKey() {
    Tavrel::SubstitutionTable identity;
    for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    Tavrel::DataHelperGet::SetTable(identity);
    Common::DeploymentSettings settings = Common::DeploymentSettings::Current();
    settings.assemblyPublicKey = Tavrel::kDevelopmentContentPublicKey;
    Common::DeploymentSettings::SetCurrent(settings);
  }
  ~TrustedDevelopmentKey() { Tavrel::DataHelperGet::SetTable(std::nullopt); }
  const fs::path key = TAVREL_SOURCE_DIR "/tools/dev-keys/dev-content.pem";
};

// First start: every entry is downloaded, the files match, the local version file holds the
// server's lines 0 to 5 and the entries (in completion order), and the host is handed over once.
TEST_F(UpdateCheckTest, FirstStartDownloadsEveryFileAndRecordsIt) {
  for (int i = 0; i < 12; ++i) content.Write("a/f" + std::to_string(i) + ".bin", std::string(1000 + i * 37, static_cast<char>('a' + i)));
  content.Write("1003/extra.bin", "in a folder");
  Publish();
  CountCompletions();
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::Finished);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kFinished);
  EXPECT_EQ(screen.progress, 1.0f);
  EXPECT_FALSE(screen.dotsRunning);
  EXPECT_TRUE(screen.fileMapP.empty());
  EXPECT_EQ(screen.versionText, "ver  1.0.1");
  EXPECT_EQ(AppConfig::ShowVer, "1.0.1");
  EXPECT_EQ(AppConfig::DateVer, "20261224");
  EXPECT_EQ(AppConfig::InnerVer, "7");
  ExpectLocalFilesMatchServer();
  const std::string server = ReadFile(ServerVersionFile());
  const std::string local = ReadFile(Local("version.txt"));
  std::vector<std::string> got = Entries(local), want = Entries(server);
  std::multiset<std::string> gotSet(got.begin(), got.end()), wantSet(want.begin(), want.end());
  EXPECT_EQ(gotSet, wantSet);
  EXPECT_EQ(local, Expected(server, {}, got)) << "BOM, lines 0 to 5, the entries in completion order without a final \";\"";
}

// What the comparison queues, against a local version file written beforehand: a row per case.
struct DecisionCase {
  const char* name;
  // Rewrites the local version file's line 6 from the server's entries (the local files are
  // already the server's).
  std::function<std::string(const std::vector<std::string>&)> localMap;
  std::vector<int> downloaded;  // indices of the server's entries that are fetched again
};
void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

class UpdateCheckDecision : public UpdateCheckTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(UpdateCheckDecision, QueuesExactlyTheChangedEntries) {
  const DecisionCase& c = GetParam();
  for (int i = 0; i < 3; ++i) content.Write("f" + std::to_string(i), std::string(100, static_cast<char>('x' + i)));
  Publish();
  const std::string server = ReadFile(ServerVersionFile());
  const auto entries = Entries(server);
  for (int i = 0; i < 3; ++i) fs::create_directories(Local("").parent_path()), harness.Persistent().Write("Android/Data/f" + std::to_string(i), std::string(100, static_cast<char>('x' + i)));
  auto lines = VF::SplitLines(server);
  lines[0] = "old line 0";
  lines[6] = c.localMap(entries);
  lines.pop_back();
  const std::string before = VF::Compose(lines);
  harness.Persistent().Write("Android/Data/version.txt", before);
  std::vector<std::string> fetched;
  Common::DownLoadHelper::TestProgressAC = nullptr;
  CountCompletions();
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::Finished);
  EXPECT_EQ(completions, 1);
  if (c.downloaded.empty()) {
    EXPECT_EQ(LocalVersion(), before) << "nothing downloaded: the local version file is not rewritten, its old lines 0 to 5 stay";
    return;
  }
  std::vector<std::string> unchanged, downloaded;
  for (int i = 0; i < 3; ++i) {
    if (std::find(c.downloaded.begin(), c.downloaded.end(), i) == c.downloaded.end())
      unchanged.push_back(entries[i]);
  }
  for (const auto& e : Entries(LocalVersion()))
    if (std::find(unchanged.begin(), unchanged.end(), e) == unchanged.end()) downloaded.push_back(e);
  EXPECT_EQ(downloaded.size(), c.downloaded.size());
  EXPECT_EQ(LocalVersion(), Expected(server, unchanged, downloaded));
  ExpectLocalFilesMatchServer();
}

std::string Join(const std::vector<std::string>& e) {
  std::string s;
  for (size_t i = 0; i < e.size(); ++i) s += (i ? ";" : "") + e[i];
  return s;
}
std::string WithField(std::string entry, size_t field, const std::string& value) {
  auto fields = std::vector<std::string>();
  size_t start = 0;
  while (true) {
    const size_t end = entry.find(',', start);
    fields.push_back(entry.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  fields[field] = value;
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheckDecision,
    ::testing::Values(
        DecisionCase{"Same", [](const auto& e) { return Join(e); }, {}},
        DecisionCase{"SameInAnotherOrder", [](const auto& e) { return Join({e[2], e[0], e[1]}); }, {}},
        DecisionCase{"Field0Differs", [](const auto& e) { return Join({WithField(e[0], 0, "9"), e[1], e[2]}); }, {0}},
        DecisionCase{"Field3Differs", [](const auto& e) { return Join({e[0], WithField(e[1], 3, "99"), e[2]}); }, {1}},
        DecisionCase{"StampDiffers", [](const auto& e) { return Join({e[0], e[1], WithField(e[2], 1, "0")}); }, {2}},
        DecisionCase{"EntryMissing", [](const auto& e) { return Join({e[0], e[2]}); }, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Line ends and trailing lines of the server's version file.
TEST_F(UpdateCheckTest, CarriageReturnsAndTrailingLinesOfTheVersionFile) {
  content.Write("f", "data");
  Publish();
  const std::string lf = ReadFile(ServerVersionFile());
  std::string crlf;
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  tree.Write("Android/1/Data/version.txt", crlf + "extra line\r\n");
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  // The server's text split into 9 pieces (the two extra lines): so the local file has 9 lines.
  const std::string entry = Entries(lf)[0];
  EXPECT_EQ(LocalVersion(), kBom + "20261225\n1\n7\n\n\n1.0.1\n" + entry + "\n\n\n");
}

// The redirect version file names another version: that version's display version shows, then
// the outdated message; nothing is downloaded, no completion and no retry.
TEST_F(UpdateCheckTest, RedirectToANewerVersionShowsTheAppIsOutdated) {
  content.Write("f", "data");
  Publish("2", "2.0.0");
  CT::WriteRedirect(tree.Path(), "Android", "1", "2");
  CountCompletions();
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::Outdated);
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kOutdated);
  EXPECT_EQ(screen.versionText, "ver  2.0.0");
  EXPECT_FALSE(screen.dotsRunning);
  EXPECT_EQ(screen.progress, 0.0f);
  harness.StepFrames(240, kFrame);
  EXPECT_EQ(check.GetState(), State::Outdated) << "final: no retry";
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(fs::exists(Local("f")));
  EXPECT_EQ(LocalVersion(), "(none)");
}

// No update (desktop or update off): the host goes on within _Show, before any read.
TEST_F(UpdateCheckTest, UpdateOffHandsOverAtOnceWithoutARequest) {
  AppConfig::IsResDownLoad = false;
  CountCompletions();
  check._Show();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(check.GetState(), State::Finished);
  harness.StepFrames(30, kFrame);
  EXPECT_EQ(AppConfig::ShowVer, "1.0.0") << "the packed versions are still read";
  EXPECT_EQ(completions, 1);
}

// A server that cannot be reached: the check error, then after 3000 ms (not before) the check
// starts again from the inner version file, and so on.
TEST_F(UpdateCheckTest, FailedReadsRetryEveryThreeSeconds) {
  UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()));
  ASSERT_TRUE(Run({State::CheckError}));
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kCheckError);
  EXPECT_EQ(screen.progress, 0.0f);
  EXPECT_FALSE(screen.dotsRunning);
  for (int round = 0; round < 2; ++round) {
    screen.Take();
    harness.StepFrames(170, kFrame);  // 2.83 s
    EXPECT_TRUE(screen.Take().empty()) << "nothing before 3000 ms";
    harness.StepFrames(20, kFrame);
    const auto calls = screen.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "ShowProgressAndStatus") << "the retry starts at _Show";
    ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::CheckError; }));
  }
}

// Malformed server files: the check error with one log line naming the file and the fault,
// then the retry; nothing is written.
struct MalformedCase {
  const char* name;
  std::function<std::string(std::string)> edit;  // of the version file's text
  std::string fault;
};
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
class UpdateCheckMalformed : public UpdateCheckTest, public ::testing::WithParamInterface<MalformedCase> {};

std::string Line6(const std::string& text, const std::string& map) {
  auto lines = VF::SplitLines(text);
  lines[6] = map;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return out;
}

TEST_P(UpdateCheckMalformed, EndsInTheCheckErrorWithOneLineAndRetries) {
  const MalformedCase& c = GetParam();
  content.Write("f", "data");
  Publish();
  tree.Write("Android/1/Data/version.txt", c.edit(ReadFile(ServerVersionFile())));
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::CheckError);
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kCheckError);
  EXPECT_EQ(log.Count(engine::LogType::Error, "update check: " + nginx.Url("Android/1/Data/version.txt") + " cannot be used: "), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, c.fault), 1) << c.fault;
  EXPECT_EQ(screen.versionText, "ver  1.0.0") << "nothing of a file that cannot be used is shown";
  EXPECT_EQ(LocalVersion(), "(none)");
  EXPECT_FALSE(fs::exists(harness.Persistent().Path() / "evil"));
  harness.StepFrames(170, kFrame);
  EXPECT_EQ(log.Count(engine::LogType::Error, "cannot be used"), 1) << "nothing before 3000 ms";
  EXPECT_TRUE(StepUntil([&] { return log.Count(engine::LogType::Error, "cannot be used") == 2; })) << "retried after 3000 ms";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateCheckMalformed,
    ::testing::Values(
        MalformedCase{"TooFewLines", [](std::string t) { return t.substr(0, t.find("1.0.1")); }, "has 6 lines, needs 7"},
        MalformedCase{"FinalSemicolon", [](std::string t) { return Line6(t, VF::SplitLines(t)[6] + ";"); }, "entry 1: empty entry"},
        MalformedCase{"TwoFields", [](std::string t) { return Line6(t, "0,1"); }, "has 2 fields, needs 3"},
        MalformedCase{"SizeNotANumber", [](std::string t) { return Line6(t, "0,1,f,12k"); }, "size \"12k\" of \"f\" is no 32-bit number"},
        MalformedCase{"SizeTooLarge", [](std::string t) { return Line6(t, "0,1,f,4294967296"); }, "is no 32-bit number"},
        MalformedCase{"PathTwice", [](std::string t) { return Line6(t, "0,1,f,4;0,2,f,4"); }, "path \"f\" is listed twice"},
        MalformedCase{"AbsolutePath", [](std::string t) { return Line6(t, "0,1,/etc/evil,4"); }, "absolute path \"/etc/evil\""},
        MalformedCase{"ClimbsOut", [](std::string t) { return Line6(t, "0,1,../../evil,4"); }, "part \"..\""},
        MalformedCase{"LoginPageWith200",
                      [](std::string) {
                        return "\n<!DOCTYPE html>\n<html>\n<head><title>Sign in</title></head>\n<body>\n<p>1</p>\n<form>0,1,f,4</form>\n</body>\n</html>\n";
                      },
                      "it is an HTML or XML page, not a version file"},
        MalformedCase{"NoVersionFolder", [](std::string t) { return "0\n../1\n" + t.substr(t.find('\n', t.find('\n') + 1) + 1); }, "line 1 is no version folder"},
        MalformedCase{"BadHash", [](std::string t) { return Line6(t, "0,1,f,4,xyz"); }, "field 4 of \"f\" is no SHA-256"}),
    [](const auto& info) { return std::string(info.param.name); });

// A local version file cut short or unreadable counts as absent: files whose bytes match
// their entry's hash are kept, the others fetched, and the file is written whole again.
TEST_F(UpdateCheckTest, ShortLocalVersionFileKeepsTheFilesThatMatchTheirHash) {
  content.Write("good", "good bytes");
  content.Write("stale", "new bytes");
  content.Write("missing", "more bytes");
  Publish();
  harness.Persistent().Write("Android/Data/good", "good bytes");
  harness.Persistent().Write("Android/Data/stale", "old bytes");
  harness.Persistent().Write("Android/Data/version.txt", kBom + "20261225\n1\n7\n");  // cut short
  std::vector<std::string> fetched;
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  const std::string server = ReadFile(ServerVersionFile());
  const auto entries = Entries(server);  // good, missing, stale in name order
  const auto local = Entries(LocalVersion());
  ASSERT_EQ(local.size(), 3u);
  EXPECT_EQ(local[0], entries[0]) << "kept first, as an unchanged entry";
  EXPECT_EQ(LocalVersion(), Expected(server, {entries[0]}, {local[1], local[2]}));
  ExpectLocalFilesMatchServer();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "cannot be read or is cut short"), 1);
}

// A file the local version file lists but that was damaged or replaced on the disk since (cut
// short, grown, gone, a folder, a link out of the data root, a huge file of holes) is named in
// one warning and fetched again at the next check, without reading it; the others stay.
TEST_F(UpdateCheckTest, AListedFileDamagedOnTheDiskIsFetchedAgainAtTheNextCheck) {
  const std::string bytes(4000, 'c');
  const tavrel::test::TempDir outside;
  const fs::path elsewhere = outside.Write("elsewhere", std::string(bytes.size(), 'x'));  // of the entry's size
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;  // none: left whole
  } cases[] = {
      {"whole", nullptr},
      {"empty", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"one byte", [](const fs::path& p) { fs::resize_file(p, 1); }},
      {"half", [&](const fs::path& p) { fs::resize_file(p, bytes.size() / 2); }},
      {"one byte short", [&](const fs::path& p) { fs::resize_file(p, bytes.size() - 1); }},
      {"one byte more", [&](const fs::path& p) { fs::resize_file(p, bytes.size() + 1); }},
      {"gone", [](const fs::path& p) { fs::remove(p); }},
      {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directories(p / "inside"); }},
      {"a link out", [&](const fs::path& p) { fs::remove(p), fs::create_symlink(elsewhere, p); }},
      {"8 GB of holes", [](const fs::path& p) { fs::resize_file(p, uintmax_t{8} << 30); }},
  };
  // Unreadable by its mode: only a user other than the super-user sees the difference.
  const bool checksModes = ::geteuid() != 0;
  for (const auto& c : cases) content.Write(std::string("f/") + c.name, bytes);
  if (checksModes) content.Write("f/unreadable", bytes);
  Publish();
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  const auto listed = Entries(LocalVersion());
  for (const auto& c : cases)
    if (c.damage) c.damage(Local(std::string("f/") + c.name));
  if (checksModes) fs::permissions(Local("f/unreadable"), fs::perms::none);
  ASSERT_TRUE(Run());
  if (checksModes) EXPECT_EQ(log.Count(engine::LogType::Warning, Local("f/unreadable").string() + " is listed in"), 1);
  ASSERT_EQ(check.GetState(), State::Finished);
  ExpectLocalFilesMatchServer();
  for (const auto& c : cases) {
    const std::string path = Local(std::string("f/") + c.name).string();
    EXPECT_EQ(log.Count(engine::LogType::Warning, path + " is listed in"), c.damage ? 1 : 0) << c.name;
    EXPECT_FALSE(fs::is_symlink(path)) << c.name;
  }
  EXPECT_EQ(ReadFile(elsewhere), std::string(bytes.size(), 'x')) << "the file the link named is untouched";
  auto sorted = [](std::vector<std::string> v) { return std::sort(v.begin(), v.end()), v; };
  EXPECT_EQ(sorted(Entries(LocalVersion())), sorted(listed)) << "every file listed again";
}

// Something other than a folder where a content folder belongs (a file, or a link out of the
// data root, even to a folder holding the right files) is removed, never followed, and the
// files below it fetched again: nothing is read or written through it, and the update ends.
TEST_F(UpdateCheckTest, AContentFolderReplacedByAFileOrALinkIsMadeAFolderAgain) {
  content.Write("f/inner", "inner bytes");
  content.Write("top", "top bytes");
  Publish();
  const struct {
    const char* name;
    const char* folder;  // below the local content folder's parent
    bool link;           // else a file
  } cases[] = {
      {"Data is a file", "Data", false},
      {"Data is a link out", "Data", true},
      {"a subfolder is a file", "Data/f", false},
      {"a subfolder is a link out", "Data/f", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run());
    ASSERT_EQ(check.GetState(), State::Finished);
    const tavrel::test::TempDir outside;
    const fs::path place = harness.Persistent().Path() / "Android" / c.folder;
    if (c.link) fs::copy(place, outside.Path() / "copy", fs::copy_options::recursive);  // the right files, elsewhere
    fs::remove_all(place);
    if (c.link)
      fs::create_directory_symlink(outside.Path() / "copy", place);
    else
      std::ofstream(place) << "x";
    const auto before = c.link ? tavrel::test::ReadFile(outside.Path() / "copy" / (std::string(c.folder) == "Data" ? "version.txt" : "inner")) : "";
    ASSERT_TRUE(Run());
    ASSERT_EQ(check.GetState(), State::Finished);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(place)));
    ExpectLocalFilesMatchServer();
    EXPECT_EQ(Entries(LocalVersion()).size(), 2u);
    EXPECT_GE(log.Count(engine::LogType::Warning, place.string() + " was " + (c.link ? "a symbolic link" : "a file") + " where a folder belongs"), 1);
    if (c.link)
      EXPECT_EQ(tavrel::test::ReadFile(outside.Path() / "copy" / (std::string(c.folder) == "Data" ? "version.txt" : "inner")), before)
          << "nothing is written through the link";
  }
}

// The game layer's files are checked by their hash as well: one with a flipped byte (its size
// unchanged) is fetched again at the next check, before the host would load it.
TEST_F(UpdateCheckTest, AGameLayerFileWithAFlippedByteIsFetchedAgainBeforeItIsLoaded) {
  const char* files[] = {"1003/10031", "1003/10032", "1003/layer.manifest"};
  const TrustedDevelopmentKey trusted;
  WriteLayer(content, std::string(500, 'L'), trusted.key);
  Publish();
  ASSERT_TRUE(Run());
  for (const char* file : files) {
    std::string bytes = ReadFile(Local(file));
    bytes[250] ^= 0x01;
    std::ofstream(Local(file), std::ios::binary | std::ios::trunc) << bytes;
  }
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  ExpectLocalFilesMatchServer();
  for (const char* file : files)
    EXPECT_EQ(log.Count(engine::LogType::Warning, Local(file).string() + " is listed in"), 1) << file;
  EXPECT_EQ(log.Count(engine::LogType::Warning, "does not match the SHA-256 of its entry; it is fetched again"), 3);
}

// A local version file that is no file of that kind (a huge file of holes, a folder, a pipe)
// is not read: it counts as absent, so the files that match their hash are kept.
TEST_F(UpdateCheckTest, ALocalVersionFileThatIsNoVersionFileIsNotRead) {
  content.Write("good", "good bytes");
  Publish();
  harness.Persistent().Write("Android/Data/good", "good bytes");
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"8 GB of holes", [](const fs::path& p) { std::ofstream(p).close(), fs::resize_file(p, uintmax_t{8} << 30); }, "8589934592 bytes"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "version.txt was a folder; it is removed"},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a plain file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Local("version.txt"));
    c.make(Local("version.txt"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(check.GetState(), State::Finished);
    EXPECT_EQ(log.Count(engine::LogType::Warning, c.why), 1);
    EXPECT_EQ(ReadFile(Local("good")), "good bytes");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Local("version.txt")))) << "written whole again";
  }
}

// A packed inner version file that is huge (holes), a pipe or a device is refused unread with
// the usual warning, and the check waits to try again, as for any unreadable one.
TEST_F(UpdateCheckTest, AnInnerVersionFileThatIsNoVersionFileIsRefusedUnread) {
  content.Write("f", "bytes");
  Publish();
  const fs::path inner = harness.Streaming().Path() / "InnerVersion.txt";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"8 GB of holes", [&] { Inner("1"), fs::resize_file(inner, uintmax_t{8} << 30); }, "8589934592 bytes, more than the"},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(inner.c_str(), 0600), 0); }, "is not a plain file"},
      {"a device", [&] { fs::create_symlink("/dev/zero", inner); }, "is not a plain file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(inner);
    c.make();
    const int before = log.Count(engine::LogType::Warning, Tavrel::UpdateCheck::kInnerVersionError);
    check._Show();
    ASSERT_TRUE(StepUntil([&] { return log.Count(engine::LogType::Warning, Tavrel::UpdateCheck::kInnerVersionError) > before; }));
    EXPECT_EQ(check.GetState(), State::RetryWait);
    EXPECT_TRUE(log.Contains(c.why)) << c.name;
    fs::remove(inner);
    Inner("1");
    ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; })) << "the retry goes through once the file is good";
  }
}

// The local version file lists a downloaded file only once the file's bytes and its folder
// entry are on the disk, so a power loss at any moment cannot leave a listed file empty: every
// write of the list is checked, as it lands, against the files whose bytes were flushed and
// whose folder was flushed after they were in it (also a folder the update made, in its parent).
TEST_F(UpdateCheckTest, TheLocalVersionFileNeverListsAFileBeforeItIsOnTheDisk) {
  for (int i = 0; i < 8; ++i) content.Write((i % 2 ? "new/sub/file" : "file") + std::to_string(i), std::string(3000 + i, static_cast<char>('a' + i)));
  Publish();
  std::mutex mutex;
  std::set<std::string> bytesFlushed;  // by file name, wherever the file was then
  std::set<fs::path> entries;          // files and folders whose entries a folder flush took
  std::vector<std::string> early;      // listed before they and their folders were on the disk
  int listings = 0;
  const std::string versionFile = Local("version.txt").string();
  Common::LocalFile::SetFaultHook([&](Common::LocalFile::Step step, const std::string& path) {
    std::lock_guard<std::mutex> g(mutex);
    std::error_code ec;
    if (step == Common::LocalFile::Step::Flush) bytesFlushed.insert(fs::path(path).filename().string());
    if (step == Common::LocalFile::Step::FlushFolder && fs::is_directory(path, ec))
      // Without exceptions: the writer's temporary may go while the folder is read.
      for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) || bytesFlushed.count(it->path().filename().string())) entries.insert(it->path().lexically_normal());
    if (step != Common::LocalFile::Step::FlushFolder || path != versionFile) return false;
    ++listings;
    for (const auto& entry : Entries(ReadFile(versionFile))) {
      const fs::path local = Local(std::string(VF::ParseFileMap(entry, nullptr)->at(0).path)).lexically_normal();
      for (fs::path p = local; p != Local("").parent_path().lexically_normal() && p.has_relative_path(); p = p.parent_path())
        if (!entries.count(p)) {
          early.push_back(p.string());
          break;
        }
    }
    return false;
  });
  const bool ran = Run();
  Common::LocalFile::SetFaultHook(nullptr);
  ASSERT_TRUE(ran);
  ASSERT_EQ(check.GetState(), State::Finished);
  EXPECT_GE(listings, 2);
  EXPECT_EQ(early, std::vector<std::string>{});
  EXPECT_EQ(Entries(LocalVersion()).size(), 8u);
}

// A server file whose bytes do not match the entry's hash is deleted, never recorded, fetched
// again, and the screen says it is being retried.
TEST_F(UpdateCheckTest, AFileThatDoesNotMatchItsHashIsRetriedAndNeverRecorded) {
  content.Write("ok", "fine");
  content.Write("bad", "original");
  Publish();
  tree.Write("Android/1/Data/bad", "tampered");  // same length, other bytes
  ASSERT_TRUE(Run({State::Downloading}));
  ASSERT_TRUE(StepUntil([&] { return screen.statusText == std::string(Tavrel::UpdateCheck::kRetrying) + "bad"; }));
  EXPECT_EQ(check.GetState(), State::Downloading);
  ASSERT_TRUE(StepUntil([&] { return Entries(LocalVersion()).size() == 1; }));
  harness.StepFrames(30, kFrame);
  const auto local = Entries(LocalVersion());
  ASSERT_EQ(local.size(), 1u) << LocalVersion();
  EXPECT_NE(local[0].find(",ok,"), std::string::npos);
  EXPECT_TRUE(log.Count(engine::LogType::Warning, "bad does not match the SHA-256 of its entry") >= 1);
  // Once the server has the right bytes, the retry finishes the update.
  tree.Write("Android/1/Data/bad", "original");
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; }));
  ExpectLocalFilesMatchServer();
  EXPECT_EQ(Entries(LocalVersion()).size(), 2u);
}

// A server file that does not match its entry never takes the place of the good file already on
// the device, and is fetched again after a growing pause, not at once in every frame.
TEST_F(UpdateCheckTest, ADamagedServerFileNeverReplacesTheGoodOneAndIsRetriedAfterAPause) {
  content.Write("kept", "version one");
  Publish();
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  content.Write("kept", "version two");
  Publish("1", "1.0.2");
  tree.Write("Android/1/Data/kept", "version 2!!");  // same length, other bytes
  ASSERT_TRUE(Run({State::Downloading}));
  // Engine time at each arrival that did not match: the pauses before the second and third
  // fetch are 0.25 and 0.5 s at least.
  std::vector<double> mismatches;
  ASSERT_TRUE(StepUntil([&] {
    if (log.Count(engine::LogType::Warning, "kept does not match the SHA-256 of its entry") > static_cast<int>(mismatches.size()))
      mismatches.push_back(engine::Time::UnscaledTime());
    return mismatches.size() == 3;
  }));
  EXPECT_GE(mismatches[1] - mismatches[0], 0.25);
  EXPECT_GE(mismatches[2] - mismatches[1], 0.5);
  EXPECT_EQ(ReadFile(Local("kept")), "version one");
  EXPECT_EQ(check.GetState(), State::Downloading);
  tree.Write("Android/1/Data/kept", "version two");
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; }));
  EXPECT_EQ(ReadFile(Local("kept")), "version two");
  EXPECT_FALSE(fs::exists(harness.Persistent().Path() / "Android/Update")) << "nothing is left where files arrive";
}

// An update whose game layer the host would refuse (the deployment's key does not vouch for it,
// or it is older than one the device has loaded): the layer on the device stays byte for byte, so do the other files of that update (held back with the layer), one
// error line says what was refused and why, and the game starts on the content already here.
// A layer the key vouches for then goes through.
TEST_F(UpdateCheckTest, AServersLayerTheKeyDoesNotVouchForNeverReplacesTheOneHere) {
  const TrustedDevelopmentKey trusted;
  const fs::path& devKey = trusted.key;
  tavrel::test::TempDir keys;
  const fs::path otherKey = keys.Path() / "other.pem";
  ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + otherKey.string() + "' 2>/dev/null").c_str()), 0);

  WriteLayer(content, "assembly one", devKey);
  content.Write("clip", "clip one");
  Publish("1", "1.0.1");
  CountCompletions();
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  std::map<std::string, std::string> before;
  for (const char* file : {"1003/10031", "1003/10032", "1003/layer.manifest", "clip"}) before[file] = ReadFile(Local(file));

  const struct {
    const char* name;
    std::function<void()> layer;
    const char* why;
  } refused[] = {
      {"SignedWithAnotherKey", [&] { WriteLayer(content, "assembly two", otherKey); }, "the signature does not match"},
      {"Unsigned", [&] { WriteLayer(content, "assembly two", devKey, false); }, "the manifest does not end with its signature line"},
      {"AssemblyTheManifestDoesNotName",
       [&] {
         WriteLayer(content, "assembly two", devKey);
         content.Write("1003/10031", "assembly 2!!");
       },
       "1003/10031"},
      {"OlderThanTheDeviceHasLoaded",
       [&] {
         WriteLayer(content, "assembly two", devKey);
         harness.Persistent().Write("LoadedLayerVersion.txt", "2.0\n");
       },
       "the game layer's version 1.0 is older than version 2.0, which this device has loaded"},
  };
  int expectedCompletions = 1;
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    row.layer();
    content.Write("clip", "clip two");
    Publish("1", "1.0.2");
    const int refusals = log.Count(engine::LogType::Error, "is refused, and the one on this device kept: ");
    const int whys = log.Count(engine::LogType::Error, row.why);
    const int starts = log.Count(engine::LogType::Warning, "the server's game layer is refused; the game starts on the content already on this device");
    ASSERT_TRUE(Run({State::LocalContent, State::Finished}));
    EXPECT_EQ(check.GetState(), State::LocalContent);
    EXPECT_EQ(completions, ++expectedCompletions);
    EXPECT_EQ(log.Count(engine::LogType::Error, "is refused, and the one on this device kept: "), refusals + 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, row.why), whys + 1) << row.why;
    EXPECT_EQ(log.Count(engine::LogType::Warning, "the server's game layer is refused; the game starts on the content already on this device"), starts + 1);
    for (const auto& [file, bytes] : before) EXPECT_EQ(ReadFile(Local(file)), bytes) << file;
    for (const char* file : {"10031", "10032", "layer.manifest"})
      EXPECT_FALSE(fs::exists(harness.Persistent().Path() / "Android/Update/1003" / file)) << "the refused layer is not kept";
  }
  // The development setting lets an older layer through (the host then decides).
  check.GetOptions().allowOlderLayer = true;
  WriteLayer(content, "assembly three", devKey);
  Publish("1", "1.0.3");
  ASSERT_TRUE(Run({State::LocalContent, State::Finished}));
  EXPECT_EQ(check.GetState(), State::Finished);
  EXPECT_EQ(ReadFile(Local("1003/10031")), "assembly three");
  EXPECT_EQ(ReadFile(Local("clip")), "clip two");
  ExpectLocalFilesMatchServer();
}

// A link planted where the files arrive is removed, never followed: nothing is written through
// it, and the update goes through.
TEST_F(UpdateCheckTest, ALinkWhereFilesArriveIsRemovedNotFollowed) {
  content.Write("f", "data");
  Publish();
  tavrel::test::TempDir outside;
  fs::create_directories(harness.Persistent().Path() / "Android");
  fs::create_directory_symlink(outside.Path(), harness.Persistent().Path() / "Android/Update");
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::Finished);
  EXPECT_TRUE(fs::is_empty(outside.Path()));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Android/Update was a symbolic link where a folder belongs; it is removed"), 1);
  ExpectLocalFilesMatchServer();
}

// A server that keeps failing after a good update: after three failed checks in a row, or five
// failures of a file before any file was replaced, the game starts on the content already on
// the device, with one line that says so; the files stay as they were. Without whole content
// here (a first start, an update cut off while it replaced files, a listed file gone) the check
// goes on retrying.
struct BrokenServerCase {
  const char* name;
  std::function<void(UpdateCheckTest&)> breakIt;  // after the good update
  const char* reason;  // of the start on the content here; none: the check goes on retrying
};
void PrintTo(const BrokenServerCase& c, std::ostream* out) { *out << c.name; }
class UpdateCheckBrokenServer : public UpdateCheckTest, public ::testing::WithParamInterface<BrokenServerCase> {};

TEST_P(UpdateCheckBrokenServer, StartsOnTheContentHereOnlyWhenItIsWhole) {
  const BrokenServerCase& c = GetParam();
  content.Write("a/one", "first file");
  content.Write("two", "second file");
  Publish("1", "1.0.7");
  CountCompletions();
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::Finished);
  const std::string localBefore = LocalVersion();
  c.breakIt(*this);
  check.GetOptions().retryDelaySeconds = 0.1;
  check._Show();
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::LocalContent || log.Count(engine::LogType::Warning, "Couldn't connect") >= 5; }));
  if (!c.reason) {
    EXPECT_NE(check.GetState(), State::LocalContent);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "the game starts on the content already on this device"), 0);
    return;
  }
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(log.Count(engine::LogType::Warning, std::string(c.reason) + "; the game starts on the content already on this device (display version 1.0.7)"), 1);
  EXPECT_NE(screen.statusText, Tavrel::UpdateCheck::kFinished) << "no success is shown";
  EXPECT_EQ(screen.versionText, "ver  1.0.7");
  EXPECT_EQ(LocalVersion(), localBefore);
  EXPECT_EQ(ReadFile(Local("a/one")), "first file");
  EXPECT_EQ(ReadFile(Local("two")), "second file");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheckBrokenServer,
    ::testing::Values(
        BrokenServerCase{"LoginPageForTheVersionFile",
                         [](UpdateCheckTest& t) { t.tree.Write("Android/1/Data/version.txt", "<html><body>Sign in</body></html>\n"); },
                         "update check: 3 checks in a row failed"},
        BrokenServerCase{"ServerGone", [](UpdateCheckTest& t) { t.UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort())); },
                         "update check: 3 checks in a row failed"},
        BrokenServerCase{"EmptyVersionFile", [](UpdateCheckTest& t) { t.tree.Write("Android/1/Data/version.txt", ""); },
                         "update check: 3 checks in a row failed"},
        BrokenServerCase{"AChangedFileThatNeverArrives",
                         [](UpdateCheckTest& t) {
                           t.content.Write("two", "second file, changed");
                           t.Publish("1", "1.0.8");
                           fs::remove(t.tree.Path() / "Android/1/Data/two");
                         },
                         "/Android/1/Data/two has failed 5 times in a row"},
        BrokenServerCase{"TamperedFileList",
                         [](UpdateCheckTest& t) {
                           std::string text = ReadFile(t.ServerVersionFile());
                           const std::string good = Sha256("second file"), other = Sha256("another file");
                           text.replace(text.find(good), good.size(), other);
                           t.tree.Write("Android/1/Data/version.txt", text);
                         },
                         "/Android/1/Data/two has failed 5 times in a row"},
        BrokenServerCase{"FirstStart",
                         [](UpdateCheckTest& t) {
                           fs::remove_all(t.harness.Persistent().Path() / "Android");
                           t.UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()));
                         },
                         nullptr},
        BrokenServerCase{"UpdateCutOffWhileReplacingFiles",
                         [](UpdateCheckTest& t) {
                           t.harness.Persistent().Write("Android/Update.pending", "");
                           t.UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()));
                         },
                         nullptr},
        BrokenServerCase{"AListedFileGone",
                         [](UpdateCheckTest& t) {
                           fs::remove(t.Local("two"));
                           t.UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()));
                         },
                         nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Not enough free space for the files to download: one clear status line, nothing fetched,
// checked again later; with room, the update goes through.
TEST_F(UpdateCheckTest, ContentThatDoesNotFitTheFreeSpaceWaits) {
  content.Write("f", std::string(5000, 'z'));
  Publish();
  freeBytes = 1000;
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), State::NotEnoughSpace);
  EXPECT_EQ(screen.statusText, std::string(Tavrel::UpdateCheck::kNotEnoughSpace) + Common::UtilityScript::ConvertToSizeStr(4000));
  EXPECT_FALSE(fs::exists(Local("f")));
  freeBytes = 1 << 30;
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; }));
  ExpectLocalFilesMatchServer();
}

// The disk fills during the download: a clear state, the good files recorded and kept.
TEST_F(UpdateCheckTest, DiskFullDuringTheDownloadKeepsTheGoodFiles) {
  content.Write("good", "good");
  content.Write("gone", "gone");
  Publish();
  fs::remove(tree.Path() / "Android/1/Data/gone");  // fails every time (404)
  ASSERT_TRUE(Run({State::Downloading}));
  ASSERT_TRUE(StepUntil([&] { return Entries(LocalVersion()).size() == 1; }));
  freeBytes = 0;
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::DiskFull; }));
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kDiskFull);
  EXPECT_FALSE(screen.dotsRunning);
  const auto local = Entries(LocalVersion());
  ASSERT_EQ(local.size(), 1u);
  EXPECT_NE(local[0].find(",good,"), std::string::npos);
  EXPECT_EQ(ReadFile(Local("good")), "good");
}

// After several failed checks against the primary server the fallback server of the settings
// is used.
TEST_F(UpdateCheckTest, FallbackContentURLAfterRepeatedFailures) {
  content.Write("f", "data");
  Publish();
  const std::string base = nginx.Url("").substr(0, nginx.Url("").size() - 1);
  UseServer("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()), base);
  check.GetOptions().retryDelaySeconds = 0.1;
  ASSERT_TRUE(Run({State::Finished}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "now trying the fallback content URL " + base), 1);
  ExpectLocalFilesMatchServer();
}

// The grouped commits: many files completing within one quarter second are written once or
// twice, not once per file, and the file at the end is whole.
TEST_F(UpdateCheckTest, LocalVersionFileCommitsAreGrouped) {
  for (int i = 0; i < 40; ++i) content.Write("g" + std::to_string(i), std::to_string(i));
  Publish();
  int writes = 0;
  std::string last;
  check._Show();
  ASSERT_TRUE(StepUntil([&] {
    const std::string now = LocalVersion();
    if (now != last) ++writes, last = now;
    return check.GetState() == State::Finished;
  }));
  if (LocalVersion() != last) ++writes;
  EXPECT_LE(writes, 12) << "40 completions";
  EXPECT_EQ(Entries(LocalVersion()).size(), 40u);
  ExpectLocalFilesMatchServer();
}

// The screen starting the check again while it downloads leaves the download to finish, and the
// host is handed over once.
TEST_F(UpdateCheckTest, StartingAgainWhileDownloadingLetsTheDownloadFinish) {
  content.Write("big", std::string(1 << 20, 'b'));  // half a second at the slow route's rate
  Publish();
  UseServer(nginx.Url("slow"));
  CountCompletions();
  ASSERT_TRUE(Run({State::Downloading}));
  check._Show();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "started again while it downloads"), 1);
  EXPECT_EQ(check.GetState(), State::Downloading);
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; }));
  harness.StepFrames(5, kFrame);
  EXPECT_EQ(completions, 1);
  ExpectLocalFilesMatchServer();
}

// Platform code 2: the size prompt with the total of the queued files; confirm downloads.
class UpdateCheckPrompt : public UpdateCheckTest {
 public:
  UpdateCheckPrompt() : UpdateCheckTest(2) {}
};

TEST_F(UpdateCheckPrompt, SizePromptShowsTheQueuedTotalAndConfirmDownloads) {
  content.Write("a", std::string(3 << 20, 'a'));
  content.Write("b", std::string(1 << 20, 'b'));
  Publish();
  // "a" is current already: only "b" counts.
  harness.Persistent().Write("Android/Data/a", std::string(3 << 20, 'a'));
  const std::string server = ReadFile(tree.Path() / "IOS" / "1" / "Data" / "version.txt");
  (void)server;
  CT::PublishStandard(content.Path(), tree.Path(), "IOS", {.dateVer = "d", .resVer = "1", .innerVer = "7", .showVer = "1.0.1"});
  auto lines = VF::SplitLines(ReadFile(tree.Path() / "IOS" / "1" / "Data" / "version.txt"));
  lines[6] = Entries(ReadFile(tree.Path() / "IOS" / "1" / "Data" / "version.txt"))[0];
  harness.Persistent().Write("Android/Data/version.txt", VF::Compose(lines));
  ASSERT_TRUE(Run());
  ASSERT_EQ(check.GetState(), State::AwaitingConfirmation);
  EXPECT_EQ(screen.promptText, Common::UtilityScript::ConvertToSizeStr(1 << 20));
  EXPECT_TRUE(screen.secondCamera);
  EXPECT_TRUE(screen.popupContainer);
  EXPECT_FALSE(screen.consentShown);
  screen.Confirm();
  EXPECT_FALSE(screen.secondCamera);
  EXPECT_FALSE(screen.popupContainer);
  EXPECT_EQ(screen.statusText, Tavrel::UpdateCheck::kDownloading);
  ASSERT_TRUE(StepUntil([&] { return check.GetState() == State::Finished; }));
  EXPECT_EQ(ReadFile(Local("b")), std::string(1 << 20, 'b'));
}


// Vendor layout: the map-version file names the resource version, the vendor resource service
// (a local server) names the base URL, and "1003/10033" there is the version file. Its line 1 is
// compared with the map-version file's version, not with the packed one.
struct VendorCase {
  const char* name;
  std::string versionLine1;  // of 1003/10033 as served
  State end;
};
void PrintTo(const VendorCase& c, std::ostream* out) { *out << c.name; }
class UpdateCheckVendor : public UpdateCheckTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(UpdateCheckVendor, FollowsTheMapVersionAndTheResourceService) {
  const VendorCase& c = GetParam();
  AppConfig::ServerIndex = 2;
  AppConfig::SetBuildChannel(Common::BuildChannel::QuendaAndroidTV);
  content.Write("1003/10034", "vendor file");
  content.Write("clip", "video");
  CT::PublishVendor(content.Path(), tree.Path(), "tv", "1", "vendor/tv", "v9", {.dateVer = "d", .resVer = "5", .innerVer = "7", .showVer = "5.0.0"});
  const fs::path versionFile = tree.Path() / "vendor/tv/5/1003/10033";
  auto lines = VF::SplitLines(ReadFile(versionFile));
  lines[1] = c.versionLine1;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  tree.Write("vendor/tv/5/1003/10033", text);
  vendor.SetRoute("/time", {.body = "x", .date = "Sun, 06 Nov 1994 08:49:37 GMT"});
  vendor.SetRoute("/morvick/sdk/resource",
                  {.body = R"({"data":{"path":"/tv/version.txt","url":")" + nginx.Url("vendor/tv/version.txt") + R"("},"status":200})"});
  ASSERT_TRUE(Run());
  EXPECT_EQ(check.GetState(), c.end);
  EXPECT_EQ(AppConfig::ResVer, "5");
  EXPECT_EQ(AppConfig::QuendaVideoVersion, "v9");
  EXPECT_EQ(screen.versionText, "ver  5.0.0");
  if (c.end != State::Finished) {
    EXPECT_EQ(LocalVersion(), "(none)");
    return;
  }
  EXPECT_EQ(ReadFile(Local("1003/10034")), "vendor file");
  EXPECT_EQ(ReadFile(Local("clip")), "video");
  EXPECT_EQ(Entries(LocalVersion()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckVendor,
                         ::testing::Values(VendorCase{"Current", "5", State::Finished}, VendorCase{"Outdated", "6", State::Outdated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
