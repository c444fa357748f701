// The bulk downloader when servers misbehave: bodies cut short, error pages, ranges answered
// with the whole file or refused, a file that never arrives, and a process killed in the middle
// of a batch. Every case ends by comparing the files on disk with the server's bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Time.h"
#include "update/DownloadTestSupport.h"
#include "util/UtilityWeb.h"

// Sets up routes on a local FaultServer, starts one batch per test and steps frames until the
// batch's own state or its completion shows the moment to check. Server behaviour is changed only
// while the file concerned waits out its retry pause, or after the downloading process is dead, so
// no request straddles two behaviours. Retries are judged from the outside, by the GETs the server
// recorded and their Range headers. The kill test starts this same program again as a child: an
// environment variable turns that run into a plain downloader, and the parent kills it and
// examines its folder.
extern char** environ;

using Common::DownLoadHelper;
using Common::UtilityWeb;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::download::DownloadTest;
using tavrel::test::download::FileHash;
using tavrel::test::web::RandomBytes;
using tavrel::test::web::Sha256;
using Mode = FaultServer::Mode;
namespace fs = std::filesystem;

namespace {

// Keeps the order in which the server lists its requests and leaves out other methods, so the HEAD
// of mode 2 never counts as an attempt on the body.
std::vector<FaultServer::Seen> GetsOf(const FaultServer& server, const std::string& target) {
  std::vector<FaultServer::Seen> gets;
  for (auto& seen : server.Requests())
    if (seen.method == "GET" && seen.target == target) gets.push_back(seen);
  return gets;
}

// One file served by a script of answers: the route of phase k holds until the file has
// failed k times and the downloader waits to retry, then the next phase's route takes over.
struct ScriptCase {
  // Also becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  int mode;
  std::vector<FaultServer::Route> phases;  // a phase without a body serves the file's
  // Its length is also the exact number of GETs allowed; an empty entry stands for a GET without a
  // Range header.
  std::vector<std::string> ranges;         // the Range header of each GET, in order
  // The default lets a case leave this field out of its braces.
  std::string log = {};                    // a line the run must log; empty: none asked
};

// googletest finds this by the argument's namespace and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class DownLoadHelperScript : public DownloadTest, public ::testing::WithParamInterface<ScriptCase> {};

// The length matters to the expected ranges: with 1000 bytes the last one is 999, hence
// "bytes=400-999" in mode 2. It is defined above the routes because kRefuseAsWhole cuts its body
// from it, and objects of one source file are initialised in the order of their definitions.
const std::string kBody = RandomBytes(1000, 7);

}  // namespace

// Phase 0 is served from the start, and each later phase takes over after one more failure. With
// {kShort, kOk} in mode 0, the first GET leaves 400 bytes in the partial file, the route changes
// during the pause, and the second GET asks for "bytes=400-" and completes the file. A script of
// one phase skips the loop and runs straight to the completion.
TEST_P(DownLoadHelperScript, EndsWithTheServersBytesWhateverTheAnswersOnTheWay) {
  const ScriptCase& c = GetParam();
  FaultServer fault;
  LogRecorder log;
  auto route = [&](size_t phase) {
    FaultServer::Route r = c.phases[phase];
    // The route is a copy, so filling in the body leaves the shared parameter as it was. A route
    // with a body of its own, such as kHtmlAs200, keeps it.
    if (r.body.empty()) r.body = kBody;
    fault.SetRoute("/f.bin", r);
  };
  route(0);
  auto info = Batch({fault.Url("/f.bin")}, {"f.bin"}, 1);
  ASSERT_TRUE(Loader().AddDownLoad("script", info, c.mode));
  for (size_t phase = 1; phase < c.phases.size(); ++phase) {
    // Both conditions are needed: the count tells which attempt failed, and waitingRetry tells
    // that the next has not begun. The first pause is 0.25 seconds, so the new route is in place
    // before the retry asks for it.
    ASSERT_TRUE(StepUntil([&] { return info->failures[0] == static_cast<int32_t>(phase) && info->waitingRetry[0]; })) << "phase " << phase;
    EXPECT_FALSE(fs::exists(Dest("f.bin"))) << "nothing shows as the file before it is whole";
    route(phase);
  }
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));

  EXPECT_EQ(FileHash(Dest("f.bin")), Sha256(kBody));
  EXPECT_FALSE(fs::exists(UtilityWeb::PartFilePath(Dest("f.bin"))));
  const auto gets = GetsOf(fault, "/f.bin");
  // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(gets.size(), c.ranges.size());
  for (size_t i = 0; i < gets.size(); ++i) EXPECT_EQ(gets[i].Header("Range"), c.ranges[i]) << "GET " << i;
  if (!c.log.empty()) {
    EXPECT_TRUE(log.Contains(c.log)) << c.log;
  }
  // A batch of one file reports its share once, 1/1, when the file has arrived; the failed
  // attempts before it add no entry.
  EXPECT_EQ(fractions, std::vector<float>{1.0f});
}

namespace {
// Leaves 400 of the 1000 bytes behind while the full length has been announced, which is what the
// later phases of a script are measured against.
const FaultServer::Route kShort{.mode = Mode::ShortBody, .cutAt = 400};
const FaultServer::Route kOk{};
const FaultServer::Route kWhole{.mode = Mode::IgnoreRange};
// Without a body here, route() fills in the 1000-byte one, so the refusal does not match the 400
// bytes held and the next attempt starts over without a Range.
const FaultServer::Route kRefuse{.mode = Mode::RangeNotSatisfiable};
// Changes its answer by itself after two requests, so one phase is enough. In modes 0 and 1 that
// makes three GETs; in mode 2 the two failures fall on the HEADs, and only one GET is sent.
const FaultServer::Route kErrorPage{.mode = Mode::FailThenOk, .failures = 2};
const FaultServer::Route kNotModified{.mode = Mode::Answer, .status = 304};
const FaultServer::Route kMovedNowhere{.mode = Mode::Answer, .status = 302};  // no Location
const FaultServer::Route kHtmlAs200{.mode = Mode::Answer, .body = "<html><body>Service unavailable</body></html>", .status = 200};
// With no length in the answer, the cut can be noticed only from the length announced earlier. In
// mode 0 these 300 bytes follow the 400 already held, so the file stands at 700 and the next GET
// asks for "bytes=700-"; mode 1 starts at byte 0 and ends with 300.
const FaultServer::Route kCutWithoutLength{.mode = Mode::NoLength, .cutAt = 300};
// A 416 that names the 400 bytes the partial file holds as the whole file.
const FaultServer::Route kRefuseAsWhole{.mode = Mode::RangeNotSatisfiable, .body = kBody.substr(0, 400)};
}  // namespace

// The ranges show what each failure does to the partial file. After the 45-byte page sent as 200,
// mode 0 starts over with no Range, because the answer contradicts the 1000 bytes announced. Mode
// 2 learns of the 45 bytes from its HEAD and fails before any GET, so that phase adds no entry,
// the 400 bytes stay, and the next GET is "bytes=400-999".
INSTANTIATE_TEST_SUITE_P(
    Answers, DownLoadHelperScript,
    ::testing::Values(
        ScriptCase{"Mode0ResumesAfterTheBytesItHas", 0, {kShort, kOk}, {"", "bytes=400-"}},
        ScriptCase{"Mode0RangeAnsweredWithTheWholeFile", 0, {kShort, kWhole}, {"", "bytes=400-"}},
        ScriptCase{"Mode0RefusedRangeStartsOver", 0, {kShort, kRefuse, kOk}, {"", "bytes=400-", ""}},
        ScriptCase{"Mode0ErrorPagesNeverLand", 0, {kErrorPage}, {"", "", ""}},
        ScriptCase{"Mode1StartsEachAttemptAtByteZero", 1, {kShort, kOk}, {"", ""}},
        ScriptCase{"Mode1ErrorPagesNeverLand", 1, {kErrorPage}, {"", "", ""}},
        ScriptCase{"Mode0NotModifiedIsNoFile", 0, {kNotModified, kOk}, {"", ""}},
        ScriptCase{"Mode0RedirectWithoutLocationIsNoFile", 0, {kMovedNowhere, kOk}, {"", ""}},
        ScriptCase{"Mode0CutWithoutLengthAfterTheLengthWasAnnounced", 0, {kShort, kCutWithoutLength, kOk},
                   {"", "bytes=400-", "bytes=700-"}, "holds 700 bytes, not the 1000 announced"},
        ScriptCase{"Mode0ErrorPageAs200AfterTheLengthWasAnnounced", 0, {kShort, kHtmlAs200, kOk}, {"", "bytes=400-", ""},
                   "the server now gives 45 bytes as the file's length, where it gave 1000 before"},
        ScriptCase{"Mode0RefusalNamingThePartialFileAsWholeAfterALongerOne", 0, {kShort, kRefuseAsWhole, kOk}, {"", "bytes=400-", ""},
                   "where 1000 were announced; it starts over"},
        ScriptCase{"Mode1NotModifiedIsNoFile", 1, {kNotModified, kOk}, {"", ""}},
        ScriptCase{"Mode1RedirectWithoutLocationIsNoFile", 1, {kMovedNowhere, kOk}, {"", ""}},
        ScriptCase{"Mode1CutWithoutLengthAfterTheLengthWasAnnounced", 1, {kShort, kCutWithoutLength, kOk}, {"", "", ""},
                   "holds 300 bytes, not the 1000 of the file"},
        ScriptCase{"Mode1ErrorPageAs200AfterTheLengthWasAnnounced", 1, {kShort, kHtmlAs200, kOk}, {"", "", ""},
                   "holds 45 bytes, not the 1000 of the file"},
        ScriptCase{"Mode2ResumesUpToTheTotal", 2, {kShort, kOk}, {"bytes=0-999", "bytes=400-999"}, "断点续传："},
        ScriptCase{"Mode2RangeAnsweredWithTheWholeFile", 2, {kShort, kWhole}, {"bytes=0-999", "bytes=400-999"}, "断点续传："},
        ScriptCase{"Mode2ErrorPagesNeverLand", 2, {kErrorPage}, {"bytes=0-999"}},
        ScriptCase{"Mode2ErrorPageAs200AfterTheLengthWasAnnounced", 2, {kShort, kHtmlAs200, kOk}, {"bytes=0-999", "bytes=400-999"},
                   "the server now gives 45 bytes as the file's length, where it gave 1000 before"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
// A class of its own for each test, because parameter values are instantiated per suite and the
// suites here run with different ones.
class DownLoadHelperFailing : public DownloadTest, public ::testing::WithParamInterface<int> {};
}  // namespace

// The failing file comes first and the batch has a single place, so the other three can finish
// only if the failing file gives up its place during its pauses.
TEST_P(DownLoadHelperFailing, AFileThatNeverArrivesIsRetriedEverSlowerWhileTheOthersFinish) {
  const int mode = GetParam();
  FaultServer fault;
  fault.SetRoute("/bad.bin", {.mode = Mode::ShortBody, .body = kBody, .cutAt = 300});
  std::vector<std::string> urls{fault.Url("/bad.bin")}, names{"bad.bin"}, bodies;
  for (int i = 0; i < 3; ++i) {
    bodies.push_back(RandomBytes(2000 + i, 60 + i));
    fault.SetRoute("/ok" + std::to_string(i), {.body = bodies.back()});
    urls.push_back(fault.Url("/ok" + std::to_string(i)));
    names.push_back("ok" + std::to_string(i));
  }
  std::vector<float> badProgress;
  DownLoadHelper::TestProgressAC = [&](const std::string& url, float p) {
    if (url == urls[0]) badProgress.push_back(p);
  };
  ASSERT_TRUE(Loader().AddDownLoad("failing", Batch(urls, names, 1), mode));

  // The time of each attempt on the failing file, in unscaled engine time.
  std::vector<double> attempts;
  ASSERT_TRUE(StepUntil([&] {
    // Run once a frame, so an attempt gets the time of the frame in which its GET is first seen,
    // up to a frame late. Five attempts span four pauses of 0.25, 0.5, 1 and 2 seconds, at least
    // about 3.75 seconds of engine time.
    const size_t seen = GetsOf(fault, "/bad.bin").size();
    while (attempts.size() < seen) attempts.push_back(engine::Time::UnscaledTime());
    return attempts.size() >= 5;
  }));
  // Each of the four files is worth a quarter, and the last quarter stays out because bad.bin
  // never arrives.
  EXPECT_EQ(fractions, (std::vector<float>{0.25f, 0.5f, 0.75f})) << "the other files finished meanwhile";
  EXPECT_TRUE(completions.empty());
  EXPECT_FALSE(fs::exists(Dest("bad.bin"))) << "a body cut short never shows as the file";
  // The index is shifted by one because names[0] is the failing file.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FileHash(Dest(names[i + 1])), Sha256(bodies[i]));
  for (size_t k = 1; k < attempts.size(); ++k) {
    const double gap = attempts[k] - attempts[k - 1];
    // Gap k follows failure k, so attempts[1] must come at least RetryDelay(1) = 0.25 seconds
    // after attempts[0]. One frame is allowed for, as the times are taken once a frame.
    EXPECT_GE(gap, DownLoadHelper::RetryDelay(static_cast<int32_t>(k)) - 1.0 / 60) << "attempt " << k;
    if (k > 1) {
      // Holds because the pauses seen here double and stay far below the cap of 30 seconds; with
      // many more attempts the gaps would level off at the cap.
      EXPECT_GT(gap, attempts[k - 1] - attempts[k - 2]) << "the pause grows";
    }
  }
  // Only mode 1 reports to TestProgressAC. A fifth attempt starts only after four failures, so at
  // least four zeros must have come by now.
  if (mode == 1) {
    ASSERT_FALSE(badProgress.empty());
    EXPECT_GE(std::count(badProgress.begin(), badProgress.end(), 0.0f), 4) << "each failure reports 0";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DownLoadHelperFailing, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

namespace {
class DownLoadHelperWhole : public DownloadTest, public ::testing::WithParamInterface<int> {};
}  // namespace

// The destination is a folder at first, so the finished body cannot be moved onto it and waits
// beside it; once the folder is gone, the retry finds every byte there already.
TEST_P(DownLoadHelperWhole, APartialFileThatHoldsEveryByteIsTakenAsWhole) {
  const int mode = GetParam();
  FaultServer fault;
  LogRecorder log;
  fault.SetRoute("/w.bin", {.body = kBody});
  // Creates w.bin as a folder with a file in it. A rename cannot put a regular file in the place
  // of a folder, so the first attempt fails at its very last step, with the body complete.
  harness->Persistent().Write("Android/Data/w.bin/keeps-the-folder", "x");
  auto info = Batch({fault.Url("/w.bin")}, {"w.bin"}, 1);
  ASSERT_TRUE(Loader().AddDownLoad("whole", info, mode));
  ASSERT_TRUE(StepUntil([&] { return info->waitingRetry[0]; }));
  EXPECT_EQ(FileHash(UtilityWeb::PartFilePath(Dest("w.bin"))), Sha256(kBody));
  // Done during the retry pause, so the next attempt finds the destination free and only the move
  // is left to do.
  fs::remove_all(Dest("w.bin"));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));

  EXPECT_EQ(FileHash(Dest("w.bin")), Sha256(kBody));
  const auto gets = GetsOf(fault, "/w.bin");
  // The two modes learn in different ways that nothing is missing. Mode 0 does not know it holds
  // the whole file, so it asks for the bytes from 1000 on and is refused; mode 2 compares the 1000
  // bytes held with the total from its HEAD.
  if (mode == 0) {
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[1].Header("Range"), "bytes=1000-") << "refused with 416 naming 1000 bytes: complete";
  } else {
    EXPECT_EQ(gets.size(), 1u) << "mode 2 sends no GET for a file already as long as the total";
    EXPECT_TRUE(log.Contains("断点续传：" + Dest("w.bin")));
  }
}

// Mode 1 is left out because it fetches from byte 0 on every attempt and so never takes up a
// partial file.
INSTANTIATE_TEST_SUITE_P(Modes, DownLoadHelperWhole, ::testing::Values(0, 2), [](const auto& info) { return "Mode" + std::to_string(info.param); });

// ---- killed in the middle of a batch ---------------------------------------------------------

namespace {

// Its presence in the environment is what makes a run of this program the child; its value is the
// job that RunChild takes apart.
constexpr const char* kChildJob = "TAVREL_DOWNLOAD_KILL_CHILD";
constexpr int kKillFiles = 20;

// Used for the URL path and for the destination alike, so parent and child agree on both without
// passing a list.
std::string KillName(int i) { return "kill/" + std::to_string(i) + ".bin"; }

// The child's whole life: download the batch "MODE;BASE-URL;DATA-ROOT" and step frames until
// it is killed (or a minute has passed).
[[noreturn]] void RunChild(const std::string& job) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Splits at semicolons in the order in which the parent joins the parts, so neither the URL nor
  // the folder may contain one.
  std::istringstream in(job);
  std::string mode, base, root;
  std::getline(in, mode, ';');
  std::getline(in, base, ';');
  std::getline(in, root, ';');
  engine::Debug::SetConsoleOutput(false);
  engine::EngineOptions options;
  options.persistentDataPath = root;
  engine::Engine engine(options);
  engine::web::InstallCurlTransport();
  auto* helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
  Common::DownLoadHelper& loader = Common::DownLoadHelper::AttachTo(*helper);
  engine.Step(1.0 / 60);
  auto info = std::make_shared<Common::DownLoadInfo>();
  for (int i = 0; i < kKillFiles; ++i) {
    info->srcPath.push_back(base + "/" + KillName(i));
    info->desPath.push_back(root + "/Android/Data/" + KillName(i));
  }
  loader.AddDownLoad("kill", info, std::stoi(mode));
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Reached only if the kill never came. A normal exit makes WIFSIGNALED false in the parent, so
  // the test fails there instead of taking a finished batch for a killed one.
  std::_Exit(3);
}

// Started as the kill test's child, this program runs the child's batch before any test.
class KillChildEnvironment : public ::testing::Environment {
 public:
  // googletest sets up environments before the first test, and RunChild does not return, so the
  // child never runs a test or starts a child of its own.
  void SetUp() override {
    if (const char* job = std::getenv(kChildJob)) RunChild(job);
  }
};
// Registered during static initialisation, ahead of the test run. googletest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kKillChild = ::testing::AddGlobalTestEnvironment(new KillChildEnvironment);

// Gives the child's process id, or -1 when it could not be started; the caller has to reap the
// child.
pid_t SpawnChild(const std::string& job) {
  std::vector<std::string> env{std::string(kChildJob) + "=" + job};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // Filled only once env is complete: the pointers lead into its strings, and a later growth of
  // the vector could move them. The list must end with a null pointer.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The link names the running program whatever its path. The filter has to match at least one
  // test, since googletest skips the environments' SetUp when no test is selected, and the child
  // would then end without downloading.
  std::string self = "/proc/self/exe", filter = "--gtest_filter=*DownLoadHelperKill*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number and does not promise a usable pid on failure, so the
  // failure is turned into -1 here.
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

class DownLoadHelperKill : public DownloadTest, public ::testing::WithParamInterface<int> {};

}  // namespace

// Runs in three stages: the child downloads until it is killed, its folder is checked as the kill
// left it, and a batch in this process then fetches the same files to the same destinations.
TEST_P(DownLoadHelperKill, AKilledBatchLeavesNoFileCutShortAndTheNextBatchMendsAll) {
  const int mode = GetParam();
  FaultServer fault;
  std::vector<std::string> bodies, urls, names;
  for (int i = 0; i < kKillFiles; ++i) {
    // Each file differs in length and content, from 65,536 to 65,783 bytes, so one stored under
    // another's name would not match. At 16 or 17 chunks each, the fastest take about 64 ms and
    // the slowest about 272 ms.
    bodies.push_back(RandomBytes(64 * 1024 + 13 * i, 500 + i));
    // Paces from 4 to 16 ms a chunk, so the files do not all finish together.
    fault.SetRoute("/" + KillName(i), {.mode = Mode::SlowBody, .body = bodies.back(), .chunkBytes = 4096, .chunkMillis = 4 + 2 * (i % 7)});
    urls.push_back(fault.Url("/" + KillName(i)));
    names.push_back(KillName(i));
  }
  tavrel::test::TempDir root;
  // The job carries the bare base of the server's URLs; the child adds a slash and the file's
  // name, which gives the routes set above.
  const pid_t child = SpawnChild(std::to_string(mode) + ";" + fault.Url("") + ";" + root.Str());
  ASSERT_GT(child, 0);
  auto dest = [&](int i) { return root.Path() / "Android" / "Data" / names[i]; };
  // Counts the files with at least one byte, either at the destinations or beside them. The
  // error_code overloads do not throw when the child moves a file between two looks.
  auto count = [&](bool partial) {
    int n = 0;
    for (int i = 0; i < kKillFiles; ++i) {
      const fs::path p = partial ? fs::path(UtilityWeb::PartFilePath(dest(i).string())) : dest(i);
      std::error_code ec;
      n += fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0;
    }
    return n;
  };
  // Killed once some files have arrived and others are half way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(count(false) >= 2 && count(true) >= 2) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(child, SIGKILL);
  int status = 0;
  // Reaps the child and makes sure it is gone, so nothing changes in its folder during the checks
  // below.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still downloading when it was killed";
  ASSERT_GE(count(true), 1) << "some file was cut short by the kill";

  // A destination that is absent is fine at this point; one that exists must match byte for byte.
  for (int i = 0; i < kKillFiles; ++i) {
    if (fs::exists(dest(i))) {
      EXPECT_EQ(FileHash(dest(i)), Sha256(bodies[i])) << names[i] << " shows as a file, so it is whole";
    }
  }

  // Replaces the slow routes with plain ones, so the second batch is not held to their pace.
  for (int i = 0; i < kKillFiles; ++i) fault.SetRoute("/" + KillName(i), {.body = bodies[i]});
  // Built by hand because the destinations lie under the child's root, not in the fixture's own
  // data folder. Starting the batch deletes the destinations and partial files left there, so
  // every file is fetched anew.
  auto info = std::make_shared<Common::DownLoadInfo>();
  info->srcPath = urls;
  for (int i = 0; i < kKillFiles; ++i) info->desPath.push_back(dest(i).string());
  info->completeAC = [this] { completions.push_back(0); };
  ASSERT_TRUE(Loader().AddDownLoad("again", info, mode));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  for (int i = 0; i < kKillFiles; ++i) {
    EXPECT_EQ(FileHash(dest(i)), Sha256(bodies[i])) << names[i];
    EXPECT_FALSE(fs::exists(UtilityWeb::PartFilePath(dest(i).string()))) << names[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DownLoadHelperKill, ::testing::Values(0, 2), [](const auto& info) { return "Mode" + std::to_string(info.param); });
