// The scripted layer's download queue against the fault server and nginx: the bound of three,
// resuming and the range header, replacing a request every loadedBytes, removal and disposal,
// and the answers that must not corrupt a file. Files are checked by hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "update/DownLoadUtil.h"
#include "update/DownloadTestSupport.h"

using Common::DownLoadUtil;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::download::DownloadTest;
using tavrel::test::download::FileHash;
using tavrel::test::web::Content;
using tavrel::test::web::RandomBytes;
using tavrel::test::web::Sha256;
using Mode = FaultServer::Mode;
namespace fs = std::filesystem;

namespace {

// DownLoadUtil keeps its queue, counters and failure action in static members that outlive a test,
// so the fixture clears them on both sides of each test. Otherwise a task left by one test would
// take one of the three places in the next.
class DownLoadUtilTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    Reset();
  }
  // Runs before the base class and before any member is destroyed, so tasks still in flight are
  // aborted while the harness and the fault server exist.
  void TearDown() override {
    Reset();
    DownloadTest::TearDown();
  }
  // The order of the fields does not matter, but each one does: DownloadException may hold a
  // lambda over locals of a test that has ended, and loadedBytes is lowered by the rotation test.
  // Passing false leaves partial files alone.
  static void Reset() {
    DownLoadUtil::DisposeAll(false);
    DownLoadUtil::m_cacheDownload.clear();
    DownLoadUtil::DownloadException = nullptr;
    DownLoadUtil::loadedBytes = 104857600.0;
  }
  // One entry for each GET of target, so the size tells how many requests a download took and
  // back() is read as the latest one. HEAD requests are left out.
  std::vector<std::string> RangesOf(const std::string& target) const {
    std::vector<std::string> ranges;
    for (const auto& seen : fault.Requests())
      if (seen.method == "GET" && seen.target == target) ranges.push_back(seen.Header("Range"));
    return ranges;
  }
  // Counts the finish and failure actions.
  std::function<void()> Finished(int& count) {
    // Captures count by reference, so the counter must outlive each task that holds the action.
    // Several tasks may share one counter, and the same helper serves as finish and as failure
    // action.
    return [&count] { ++count; };
  }

  FaultServer fault;
};

}  // namespace

TEST_F(DownLoadUtilTest, RunsThreeAtOnceAndRefusesTheFourthUntilAPlaceFrees) {
  // Hold stops each answer after 50 bytes, which keeps the first three tasks running for as long
  // as the test looks at the bound. Bodies differ in length and seed, so bytes written into the
  // wrong file change its hash.
  LogRecorder log;
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) {
    bodies.push_back(RandomBytes(3000 + i, 80 + i));
    fault.SetRoute("/t" + std::to_string(i), {.mode = Mode::Hold, .body = bodies.back(), .cutAt = 50});
  }
  int finished = 0;
  for (int i = 0; i < 4; ++i)
    DownLoadUtil::Download(3000 + i, fault.Url("/t" + std::to_string(i)), Dest("t" + std::to_string(i)), nullptr, Finished(finished));
  // No frame has been stepped yet: places are taken inside Download itself, so the fourth call in
  // the loop above already meets the bound.
  EXPECT_TRUE(DownLoadUtil::IsOutofBound());
  EXPECT_TRUE(DownLoadUtil::isDownLoad());
  EXPECT_EQ(log.Count(engine::LogType::Log, "并发下载数大于3了：" + fault.Url("/t3")), 1);
  EXPECT_TRUE(log.Contains("当前任务数量：3，\n下载路径：" + fault.Url("/t2")));
  // Refused is neither waiting nor running, so isExist says false although the task is still kept
  // in m_taskCallBack.
  EXPECT_FALSE(DownLoadUtil::isExist(fault.Url("/t3")));
  EXPECT_TRUE(DownLoadUtil::isExist(fault.Url("/t0")));
  ASSERT_TRUE(StepUntil([&] { return fault.Held() == 3; }));

  // A second call for a running URL with other arguments changes nothing.
  int other = 0;
  // The URL is the key, so the first length, path and actions stay in force. Had the new ones
  // replaced them, the file would appear at "elsewhere", or the length of 1 would fail the task.
  DownLoadUtil::Download(1, fault.Url("/t0"), Dest("elsewhere"), nullptr, Finished(other));
  fault.Release();
  ASSERT_TRUE(StepUntil([&] { return finished == 3; }));
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(fs::exists(Dest("elsewhere")));
  EXPECT_FALSE(fs::exists(Dest("t3"))) << "the refused task did not start";
  EXPECT_FALSE(DownLoadUtil::isDownLoad());

  // A freed place does not start the refused task by itself; it takes this second call with the
  // same URL.
  DownLoadUtil::Download(3003, fault.Url("/t3"), Dest("t3"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 4; }));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FileHash(Dest("t" + std::to_string(i))), Sha256(bodies[i])) << i;
  EXPECT_EQ(DownLoadUtil::m_cacheDownload.size(), 4u);
  // Empty only if the task that was once refused is also forgotten after it completes.
  EXPECT_TRUE(DownLoadUtil::m_taskCallBack.empty());
}

namespace {

// One state of the file on disk together with one way the server answers. The body is 1000 bytes
// long, so 400 bytes on disk ask for "bytes=400-" and report 400 / 1000 = 0.4 first.
struct ResumeCase {
  const char* name;
  Mode mode;
  size_t onDisk;      // bytes of the body already in the file; npos: no file
  std::string range;  // the request's Range header
  float firstProgress;
};

// Found by googletest through the parameter's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const ResumeCase& c, std::ostream* out) { *out << c.name; }

class DownLoadUtilResume : public DownLoadUtilTest, public ::testing::WithParamInterface<ResumeCase> {};

}  // namespace

TEST_P(DownLoadUtilResume, ResumesAfterTheFileAndEndsWithTheServersBytes) {
  const ResumeCase& c = GetParam();
  const std::string body = RandomBytes(1000, 3);
  // In the slow modes the 1000 bytes leave as ten chunks of 100, 5 ms apart, so the transfer spans
  // several frames and progress is reported at values in between.
  fault.SetRoute("/r.bin", {.mode = c.mode, .body = body, .chunkBytes = 100, .chunkMillis = 5});
  // Writes the same path that Dest("r.bin") names. The bytes are a true prefix of the body, so the
  // final hash matches only if the rest is joined at the right offset or the file is rewritten
  // whole.
  if (c.onDisk != std::string::npos) harness->Persistent().Write("Android/Data/r.bin", body.substr(0, c.onDisk));
  std::vector<float> progress;
  int finished = 0;
  DownLoadUtil::Download(1000, fault.Url("/r.bin"), Dest("r.bin"), [&](float p) { progress.push_back(p); }, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(FileHash(Dest("r.bin")), Sha256(body));
  // A list of exactly one range also proves that a server sending the whole file is not asked a
  // second time.
  EXPECT_EQ(RangesOf("/r.bin"), std::vector<std::string>{c.range});
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.front(), c.firstProgress);
  // In the cases that restart at byte 0 the file shrinks below the 400 bytes already reported, yet
  // the reported fraction must not drop under 0.4.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), 1.0f) << "a whole file sent after the partial bytes counts from byte 0";
}

INSTANTIATE_TEST_SUITE_P(Files, DownLoadUtilResume,
                         ::testing::Values(ResumeCase{"NoFile", Mode::SlowBody, std::string::npos, "bytes=0-", 0.0f},
                                           ResumeCase{"PartialFile", Mode::SlowBody, 400, "bytes=400-", 0.4f},
                                           ResumeCase{"RangeAnsweredWithTheWholeFile", Mode::IgnoreRange, 400, "bytes=400-", 0.4f},
                                           ResumeCase{"RangeAnsweredSlowlyWithTheWholeFile", Mode::SlowIgnoreRange, 400, "bytes=400-", 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// An answer that is not the file: the task fails, keeps what was good, and a later Download
// of the same URL from a sound server ends with the right bytes.
struct BadAnswerCase {
  const char* name;
  FaultServer::Route route;  // its body is the file's unless it has one
  size_t keptBytes;          // the file's length after the failure: the good head is kept
  std::string error;         // a part of the logged failure
};

void PrintTo(const BadAnswerCase& c, std::ostream* out) { *out << c.name; }

class DownLoadUtilBadAnswer : public DownLoadUtilTest, public ::testing::WithParamInterface<BadAnswerCase> {};

}  // namespace

TEST_P(DownLoadUtilBadAnswer, FailsKeepsTheGoodBytesAndResumesLater) {
  const BadAnswerCase& c = GetParam();
  LogRecorder log;
  const std::string body = RandomBytes(1000, 31);
  FaultServer::Route route = c.route;
  // Only the error page and the longer file bring a body of their own; the other cases damage the
  // answer around the right bytes.
  if (route.body.empty()) route.body = body;
  fault.SetRoute("/q.bin", route);
  // Each case starts with 400 good bytes, so the first request asks for "bytes=400-" and an answer
  // has something to spoil.
  harness->Persistent().Write("Android/Data/q.bin", body.substr(0, 400));
  int finished = 0, failed = 0;
  DownLoadUtil::DownloadException = Finished(failed);
  DownLoadUtil::Download(1000, fault.Url("/q.bin"), Dest("q.bin"), nullptr, Finished(finished));
  // Waits for either outcome, so an answer wrongly taken as complete fails on the next line
  // instead of running into the time limit.
  ASSERT_TRUE(StepUntil([&] { return finished + failed == 1; }));
  EXPECT_EQ(failed, 1) << "the answer is no completion";
  EXPECT_EQ(log.Count(engine::LogType::Error, c.error), 1) << c.error;
  const std::string kept = tavrel::test::ReadFile(Dest("q.bin"));
  EXPECT_EQ(kept.size(), c.keptBytes);
  // Length alone would miss damage: the kept bytes must also equal the start of the real file,
  // since the next request continues from them.
  EXPECT_EQ(Sha256(kept), Sha256(body.substr(0, c.keptBytes)));

  fault.SetRoute("/q.bin", {.body = body});
  DownLoadUtil::Download(1000, fault.Url("/q.bin"), Dest("q.bin"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(FileHash(Dest("q.bin")), Sha256(body));
  // The resume offset comes from what the failure left, for example "bytes=700-" after the cut
  // body and "bytes=0-" where nothing was kept.
  EXPECT_EQ(RangesOf("/q.bin").back(), "bytes=" + std::to_string(c.keptBytes) + "-");
}

// The cut answer adds 300 bytes to the 400 on disk, hence 700 kept. The 17-byte page and the
// 1500-byte file arrive as complete answers to a 1000-byte task, and there the file must end
// empty, because no part of it can be trusted as a head to resume from.
INSTANTIATE_TEST_SUITE_P(
    Answers, DownLoadUtilBadAnswer,
    ::testing::Values(
        BadAnswerCase{"NotModified", {.mode = Mode::Answer, .status = 304}, 400, "answer 304 carries no file"},
        BadAnswerCase{"RedirectWithoutLocation", {.mode = Mode::Answer, .status = 302}, 400, "answer 302 carries no file"},
        BadAnswerCase{"OtherBytesThanAsked", {.mode = Mode::RangeFromStart}, 400, "starts at byte 0, not at the byte asked (400)"},
        BadAnswerCase{"CutWithoutLength", {.mode = Mode::NoLength, .cutAt = 300}, 700, "holds 700 bytes, not the 1000 of the file"},
        BadAnswerCase{"ErrorPageAs200", {.mode = Mode::Answer, .body = "<html>busy</html>", .status = 200}, 0,
                      "holds 17 bytes, not the 1000 of the file"},
        BadAnswerCase{"LongerFileAs200", {.mode = Mode::IgnoreRange, .body = RandomBytes(1500, 31)}, 0,
                      "more than the 1000 of the file; it starts over"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownLoadUtilTest, AFileAlreadyWholeCompletesAtOnceWithoutARequest) {
  // Only the length is right here: completion without a request is decided by size, as no hash is
  // passed to Download.
  harness->Persistent().Write("Android/Data/done.bin", std::string(1000, 'd'));
  int finished = 0;
  DownLoadUtil::Download(1000, fault.Url("/done.bin"), Dest("done.bin"), nullptr, Finished(finished));
  // Checked before any frame is stepped, so the finish action runs inside the Download call.
  // Callers must be ready for that.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(DownLoadUtil::m_cacheDownload, std::vector<std::string>{fault.Url("/done.bin")});
  EXPECT_FALSE(DownLoadUtil::isDownLoad());
  // Gives a request started by mistake time to reach the server before the list is checked.
  Step(5);
  EXPECT_TRUE(fault.Requests().empty());
}

namespace {
class DownLoadUtilRotation : public DownLoadUtilTest, public ::testing::WithParamInterface<Mode> {};
}  // namespace

TEST_P(DownLoadUtilRotation, ReplacesTheRequestEachTimeItHasReceivedLoadedBytes) {
  const Mode mode = GetParam();
  // Small enough that a 300,000-byte body crosses it more than once; Reset restores the usual
  // value.
  DownLoadUtil::loadedBytes = 100000;
  const std::string body = RandomBytes(300000, 9);
  // About 37 chunks of 8192 bytes, 2 ms apart, so the limit is crossed in the middle of a transfer
  // rather than after all has arrived.
  fault.SetRoute("/big.bin", {.mode = mode, .body = body, .chunkBytes = 8192, .chunkMillis = 2});
  std::vector<float> progress;
  int finished = 0, failed = 0;
  DownLoadUtil::DownloadException = Finished(failed);
  DownLoadUtil::Download(body.size(), fault.Url("/big.bin"), Dest("big.bin"), [&](float p) { progress.push_back(p); }, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished + failed == 1; }));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(FileHash(Dest("big.bin")), Sha256(body));
  const std::vector<std::string> ranges = RangesOf("/big.bin");
  if (mode == Mode::SlowBody) {
    // Replaced about every 100,000 bytes (a slow frame may let one request run further).
    ASSERT_GE(ranges.size(), 2u);
    // With at least 100,000 bytes per request the starts are 0, then 100,000 or more, then 200,000
    // or more; a fourth would start at or beyond the end of the file.
    EXPECT_LE(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], "bytes=0-");
    long previous = 0;
    for (size_t i = 1; i < ranges.size(); ++i) {
      ASSERT_EQ(ranges[i].back(), '-') << "from the length on disk to the end";
      // Skips the six characters of "bytes="; stol stops at the closing dash, so "bytes=106496-"
      // gives 106496.
      const long from = std::stol(ranges[i].substr(6));
      EXPECT_GE(from, previous + 100000) << ranges[i];
      EXPECT_LT(from, static_cast<long>(body.size())) << ranges[i];
      previous = from;
    }
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress never goes back";
  } else {
    // A server that restarts from byte 0 each time: replacing stops once it gains nothing.
    EXPECT_LE(ranges.size(), 3u);
  }
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress never goes back";
  EXPECT_LE(progress.back(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Servers, DownLoadUtilRotation, ::testing::Values(Mode::SlowBody, Mode::SlowIgnoreRange),
                         [](const auto& info) { return info.param == Mode::SlowBody ? std::string("Ranges") : std::string("IgnoresRanges"); });

TEST_F(DownLoadUtilTest, RemovingATaskDeletesItsFileAndDisposingKeepsPartialFiles) {
  for (const char* name : {"/a", "/b", "/c"}) fault.SetRoute(name, {.mode = Mode::Hold, .body = RandomBytes(5000, 5), .cutAt = 1000});
  int finished = 0;
  for (const char* name : {"a", "b", "c"}) DownLoadUtil::Download(5000, fault.Url(std::string("/") + name), Dest(name), nullptr, Finished(finished));
  // Waits until the first 1000 bytes are on disk, so that the removal below has a real file to
  // delete.
  ASSERT_TRUE(StepUntil([&] { return fault.Held() == 3 && fs::exists(Dest("a")) && fs::file_size(Dest("a")) == 1000; }));
  ASSERT_TRUE(DownLoadUtil::IsOutofBound());

  DownLoadUtil::RemoveTaskHandle(fault.Url("/a"));
  EXPECT_FALSE(fs::exists(Dest("a")));
  EXPECT_FALSE(DownLoadUtil::IsOutofBound());
  EXPECT_FALSE(DownLoadUtil::isExist(fault.Url("/a")));
  DownLoadUtil::RemoveTaskHandle("http://never.added/");

  // The size must be settled before disposal, since the checks below expect exactly 1000 bytes and
  // a resume from that offset.
  ASSERT_TRUE(StepUntil([&] { return fs::exists(Dest("b")) && fs::file_size(Dest("b")) == 1000; }));
  DownLoadUtil::DisposeAll(false);
  EXPECT_FALSE(DownLoadUtil::isDownLoad());
  EXPECT_TRUE(DownLoadUtil::m_taskCallBack.empty());
  EXPECT_EQ(fs::file_size(Dest("b")), 1000u) << "partial files stay for a later resume";
  // Only now does the server let go of the held answers. The 20 frames would show an aborted
  // request that still writes, recreates the deleted file or calls an action.
  fault.Release();
  Step(20);
  EXPECT_EQ(finished, 0) << "aborted tasks call none of their actions";
  EXPECT_FALSE(fs::exists(Dest("a")));

  // New downloads start, and resume what is on disk.
  fault.SetRoute("/b", {.body = RandomBytes(5000, 5)});
  // The same seed gives the same 5000 bytes, so the 1000 left on disk are a valid head for this
  // answer.
  DownLoadUtil::Download(5000, fault.Url("/b"), Dest("b"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(FileHash(Dest("b")), Sha256(RandomBytes(5000, 5)));
  EXPECT_EQ(RangesOf("/b").back(), "bytes=1000-");
}

TEST_F(DownLoadUtilTest, FailuresReachTheSharedActionAndNeverCorruptTheFile) {
  LogRecorder log;
  const std::string body = RandomBytes(2000, 11);
  // The first request gets the error and the second the file, so the repeated Download below
  // succeeds.
  fault.SetRoute("/e", {.mode = Mode::FailThenOk, .body = body, .failures = 1});
  fault.SetRoute("/s", {.mode = Mode::ShortBody, .body = body, .cutAt = 700});
  int failed = 0, finished = 0;
  DownLoadUtil::DownloadException = Finished(failed);

  DownLoadUtil::Download(2000, fault.Url("/e"), Dest("e"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return failed == 1; }));
  EXPECT_TRUE(log.Contains("download failed:HTTP 500"));
  // The file may be missing or empty; what matters is that no byte of the error page is in it.
  EXPECT_FALSE(fs::exists(Dest("e")) && fs::file_size(Dest("e")) > 0) << "the error page is not the file";
  DownLoadUtil::Download(2000, fault.Url("/e"), Dest("e"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(FileHash(Dest("e")), Sha256(body));

  DownLoadUtil::Download(2000, fault.Url("/s"), Dest("s"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return failed == 2; }));
  EXPECT_EQ(finished, 1) << "a body cut short is no completion";
  EXPECT_EQ(fs::file_size(Dest("s")), 700u) << "what arrived stays for a resume";
  EXPECT_FALSE(DownLoadUtil::isDownLoad());

  // A line break in the URL would otherwise end the request line and add a header. The refusal
  // comes within the call, so the count is checked without stepping.
  DownLoadUtil::Download(10, fault.Url("/e\r\nX-Injected: 1"), Dest("crlf"), nullptr, Finished(finished));
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(log.Count(engine::LogType::Error, "the URL holds a control character"), 1);
  EXPECT_TRUE(DownLoadUtil::m_taskCallBack.empty()) << "refused once, not kept for retries";

  // "Android/.." returns to the content folder and the second ".." leaves it, so the file would
  // land beside that folder.
  const std::string escaping = harness->Persistent().Str() + "/Android/../../out.bin";
  DownLoadUtil::Download(10, fault.Url("/e"), escaping, nullptr, Finished(finished));
  EXPECT_EQ(failed, 4);
  EXPECT_EQ(log.Count(engine::LogType::Error, "is not a file inside its folder"), 1);
  EXPECT_FALSE(DownLoadUtil::isExist(fault.Url("/e")));

  // A link planted in the content folder leads nowhere.
  const tavrel::test::TempDir outside;
  // The path has no "..", so only the check for symbolic links can refuse it.
  std::filesystem::create_directory_symlink(outside.Path(), harness->Persistent().Path() / "Android" / "Data" / "linked");
  DownLoadUtil::Download(2000, fault.Url("/e"), Dest("linked/e"), nullptr, Finished(finished));
  EXPECT_EQ(failed, 5);
  EXPECT_EQ(log.Count(engine::LogType::Error, "lies behind a symbolic link in the content folder"), 1);
  Step(5);
  EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

TEST_F(DownLoadUtilTest, ActionsMayStartRemoveOrRetryTasksAsTheirTaskEnds) {
  // A failed task restarted from the failure action resumes; a finished one's action may use
  // the place it freed, and remove tasks.
  const std::string body = RandomBytes(2500, 21);
  fault.SetRoute("/retry", {.mode = Mode::FailThenOk, .body = body, .failures = 1});
  for (const char* name : {"/a", "/b", "/c", "/d"}) fault.SetRoute(name, {.body = body});
  int failed = 0, finished = 0;
  // Starts the same URL from inside its own failure action. This works only if the failed task has
  // already left the queue, since Download ignores a URL that still runs. One failure is set on
  // the route, so the restart happens once.
  DownLoadUtil::DownloadException = [&] {
    ++failed;
    DownLoadUtil::Download(2500, fault.Url("/retry"), Dest("retry"), nullptr, Finished(finished));
  };
  DownLoadUtil::Download(2500, fault.Url("/retry"), Dest("retry"), nullptr, Finished(finished));
  ASSERT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(FileHash(Dest("retry")), Sha256(body));
  // Dropped so that a failure among the next tasks is not answered by fetching /retry again.
  DownLoadUtil::DownloadException = nullptr;

  bool fourthAccepted = false;
  // With b and c started right after it, a may end while both still run; d then fits only if a's
  // place is freed before its finish action is called.
  DownLoadUtil::Download(2500, fault.Url("/a"), Dest("a"), nullptr, [&] {
    DownLoadUtil::RemoveTaskHandle(fault.Url("/a"));  // already ended: nothing to remove
    DownLoadUtil::Download(2500, fault.Url("/d"), Dest("d"), nullptr, Finished(finished));
    fourthAccepted = DownLoadUtil::isExist(fault.Url("/d"));
  });
  DownLoadUtil::Download(2500, fault.Url("/b"), Dest("b"), nullptr, Finished(finished));
  DownLoadUtil::Download(2500, fault.Url("/c"), Dest("c"), nullptr, Finished(finished));
  // Four is one from /retry plus b, c and d; the action of a does not count itself.
  ASSERT_TRUE(StepUntil([&] { return finished == 4; }));
  EXPECT_TRUE(fourthAccepted) << "the ended task's place was free";
  for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(FileHash(Dest(name)), Sha256(body)) << name;
}

TEST_F(DownLoadUtilTest, AUrlWithSpacesIsFetchedAsTheServerNamesTheFile) {
  Content& content = Content::Get();
  const std::string name = "queue name with spaces.bin";
  const std::string body = RandomBytes(5000, 41);
  content.dir.Write("www/" + name, body);
  int finished = 0, failed = 0;
  DownLoadUtil::DownloadException = Finished(failed);
  DownLoadUtil::Download(body.size(), content.nginx->Url(name), Dest("spaced.bin"), nullptr, Finished(finished));
  // Ends on failure too, so a request the server rejects shows up as finished being 0.
  ASSERT_TRUE(StepUntil([&] { return finished + failed == 1; }));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(FileHash(Dest("spaced.bin")), Sha256(body));
}

TEST_F(DownLoadUtilTest, GetsTheSizeOfAFileOrReportsTheNetwork) {
  Content& content = Content::Get();
  std::vector<uint64_t> sizes;
  int net = 0;
  DownLoadUtil::GetResSize(content.nginx->Url("big.bin"), [&](uint64_t size) { sizes.push_back(size); }, [&] { ++net; });
  // Nothing listens on the free port, so the connection itself fails; the next call reaches a
  // server that lacks the file. Both must end in the network action.
  DownLoadUtil::GetResSize("http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()) + "/x", [&](uint64_t size) { sizes.push_back(size); },
                           [&] { ++net; });
  DownLoadUtil::GetResSize(content.nginx->Url("missing.bin"), [&](uint64_t size) { sizes.push_back(size); }, [&] { ++net; });
  // A redirect that goes nowhere names the size of its own page, not the file's.
  fault.SetRoute("/moved", {.mode = Mode::Answer, .body = "moved", .status = 302});
  DownLoadUtil::GetResSize(fault.Url("/moved"), [&](uint64_t size) { sizes.push_back(size); }, [&] { ++net; });
  // Each of the four calls must end in exactly one of its two actions, in whatever order the
  // answers come. The single size expected below also rules out the 5 bytes of the "moved" page.
  ASSERT_TRUE(StepUntil([&] { return sizes.size() + net == 4; }));
  EXPECT_EQ(sizes, std::vector<uint64_t>{content.big.size()});
  EXPECT_EQ(net, 3);
}
