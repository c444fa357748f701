// Web requests: file URLs read for real, results published only in a later frame, and the
// transport interface with fakes that finish late, from another thread, or never.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::TempDir;

namespace {

// Seconds of frame time per step. The time limits in these tests are counted in such steps, so a
// limit of 0.5 s runs out in the fifth frame.
constexpr double kFrame = 0.1;

// Keeps every transfer it is given; the test finishes them (or not).
struct HeldTransport : WebTransport {
  // In order of start, so tests pick a transfer by index. The shared pointers keep transfers
  // readable after their request is dropped or the engine is gone.
  std::vector<std::shared_ptr<WebTransfer>> transfers;
  bool finishAtOnce = false;
  // Counted rather than flagged, so a test can tell one stop from two when the same transport
  // serves two schemes.
  int shutdowns = 0;
  void Shutdown() override { ++shutdowns; }
  // With a group this may run on the thread that ended the previous transfer. The vector has no
  // lock, so tests join that thread before they read it.
  void StartTransfer(std::shared_ptr<WebTransfer> transfer) override {
    transfers.push_back(transfer);
    // The braces hold error text, response code, headers and body, in that order; an empty error
    // means success. Echoing the method and body lets a test check the way out and the way back
    // with one request.
    if (finishAtOnce) transfer->Finish({"", 201, {{"X-Echo", transfer->Method()}}, transfer->RequestBody()});
  }
};

std::shared_ptr<HeldTransport> InstallHeld(bool finishAtOnce = false) {
  auto transport = std::make_shared<HeldTransport>();
  transport->finishAtOnce = finishAtOnce;
  WebRequestSystem::Current().SetTransport("Test", transport);
  return transport;
}

// Works on its own copy of the text. The search starts from the front after each replacement, so
// dir itself must hold no "$", or the loop would not end.
std::string Replace(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

// URLs and errors use "$" for the test folder.
struct FileCase {
  const char* name;
  std::string url;
  std::string error;  // a part of the error text; empty: success
  // 0 when the request ended without any response code, as for a folder or a foreign host; a
  // missing file gives 404.
  long code;
  // Its size is also the content-length expected on success: "hello" must come with "5".
  std::string body;
};

class WebRequestFile : public ::testing::TestWithParam<FileCase> {};

}  // namespace

// One folder holds a plain file, a name with a space, a subfolder and a pipe, so each case differs
// in its URL alone. The request is looked at once before and once after a single frame.
TEST_P(WebRequestFile, ReadsOrFailsClearlyInTheNextFrame) {
  const FileCase& c = GetParam();
  EngineHarness harness;
  const TempDir& dir = harness.Persistent();
  dir.Write("a.txt", "hello");
  dir.Write("with space.txt", "spaced");
  dir.Write("sub/inner.txt", "x");
  // Opening a pipe for reading normally blocks until someone writes, so that case would hang if
  // the kind of file were not checked first. ASSERT, because without the pipe the case would
  // merely meet a missing file.
  ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0600), 0);

  auto request = WebRequest::Get(Replace(c.url, dir.Str()));
  request->Send();
  // Even a local file must look unfinished until the frame loop has run, so code after Send can
  // rely on the same order for quick and slow sources.
  EXPECT_FALSE(request->IsDone());
  EXPECT_TRUE(request->Body().empty());
  harness.Engine().Step(kFrame);
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->ResponseCode(), c.code);
  EXPECT_EQ(request->Text(), c.body);
  // Holds for failures too: progress reaches 1 when the request is done, not when bytes arrived.
  EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
  if (c.error.empty()) {
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->GetResponseHeader("content-length"), std::to_string(c.body.size()));
  } else {
    // The expected part holds "$" as well, so it gets the same folder put in before the search.
    EXPECT_NE(request->Error().find(Replace(c.error, dir.Str())), std::string::npos) << request->Error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebRequestFile,
    ::testing::Values(FileCase{"AbsolutePath", "file://$/a.txt", "", 200, "hello"},
                      FileCase{"Localhost", "file://localhost$/a.txt", "", 200, "hello"},
                      FileCase{"SingleSlashForm", "file:$/a.txt", "", 200, "hello"},
                      FileCase{"PercentEscapes", "file://$/with%20space.txt", "", 200, "spaced"},
                      FileCase{"MissingFile", "file://$/nope.txt", "file not found: $/nope.txt", 404, ""},
                      FileCase{"Folder", "file://$/sub", "$/sub is a folder", 0, ""},
                      FileCase{"PipeThatNoOneWrites", "file://$/pipe", "$/pipe is not a plain file", 0, ""},
                      FileCase{"Device", "file:///dev/zero", "/dev/zero is not a plain file", 0, ""},
                      FileCase{"OtherHost", "file://fileserver/share/a.txt", "another host", 0, ""},
                      FileCase{"UnknownScheme", "ftp://example.org/a.txt", "unsupported URL scheme: \"ftp://example.org/a.txt\"", 0, ""},
                      FileCase{"NotAUrl", "$/a.txt", "unsupported URL scheme", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Sends a request from its frame hook in frame 2 and notes, per stage, whether it is done.
struct Sender : Behaviour {
  std::shared_ptr<WebRequest> request;
  std::vector<std::string> seen;
  void Update() override {
    // Sending in the second of three frames leaves one frame to see the request open and one to
    // see it done.
    if (Time::FrameCount() == 2) {
      request = std::make_shared<WebRequest>("PUT", "test://host/upload");
      request->SetRequestHeader("Content-Type", "text/plain");
      request->SetRequestHeader("content-type", "application/json");  // replaces
      request->SetBody(std::string_view("{\"a\":1}"));
      request->Send();
    }
    // Comes after Send, so the sending frame is noted as well and would show a result that was
    // published too early.
    Note("update");
  }
  void LateUpdate() override { Note("late"); }
  void Note(const char* stage) {
    // Notes nothing until there is a request, so frame 1 leaves no entry.
    if (request) seen.push_back(std::string(stage) + (request->IsDone() ? " done@" : " open@") + std::to_string(Time::FrameCount()));
  }
};

}  // namespace

// The transport finishes inside Send, the earliest moment possible, yet both stages of frame 2
// must still see the request open. In frame 3 Update already sees it done, so publishing comes
// before the behaviours' Update.
TEST(WebRequest, AResultFinishedAtOnceIsPublishedInTheNextFrame) {
  EngineHarness harness;
  auto transport = InstallHeld(/*finishAtOnce=*/true);
  auto* sender = GameObject::Create("Sender")->AddComponent<Sender>();
  harness.StepFrames(3, kFrame);
  EXPECT_EQ(sender->seen, (std::vector<std::string>{"update open@2", "late open@2", "update done@3", "late done@3"}));

  ASSERT_EQ(transport->transfers.size(), 1u);
  // A reference is enough here, as the transport keeps the transfer alive to the end of the test.
  const WebTransfer& sent = *transport->transfers[0];
  EXPECT_EQ(sent.Method(), "PUT");
  // The two SetRequestHeader calls differ only in case and leave one entry: the name as first
  // written, the value as last set.
  EXPECT_EQ(sent.RequestHeaders(), (WebHeaders{{"Content-Type", "application/json"}}));
  EXPECT_EQ(std::string(sent.RequestBody().begin(), sent.RequestBody().end()), "{\"a\":1}");
  EXPECT_EQ(sender->request->ResponseCode(), 201);
  // Found although the transport named it "X-Echo", so the lookup ignores case.
  EXPECT_EQ(sender->request->GetResponseHeader("x-echo"), "PUT");
  EXPECT_EQ(sender->request->Text(), "{\"a\":1}");
}

// The threads are joined before anything is checked, so the test does not depend on timing. What
// remains to be shown is that the transport's news stays hidden until the next Step.
TEST(WebRequest, ATransferFinishedOnAnotherThreadShowsInTheFollowingFrame) {
  EngineHarness harness;
  auto transport = InstallHeld();
  auto request = WebRequest::Get("test://host/big");
  request->Send();
  harness.StepFrames(3, kFrame);
  EXPECT_FALSE(request->IsDone());

  std::thread([transfer = transport->transfers.at(0)] {
    transfer->SetProgress(0.5f);
  }).join();
  EXPECT_FLOAT_EQ(request->DownloadProgress(), 0.0f) << "a frame reads the progress as of its start";
  harness.Engine().Step(kFrame);
  EXPECT_FLOAT_EQ(request->DownloadProgress(), 0.5f);
  // The same rule for the result: Finish is complete once the thread is joined, but the request
  // changes in the Step that follows.
  std::thread([transfer = transport->transfers.at(0)] {
    transfer->Finish({"", 200, {}, {'o', 'k'}});
  }).join();
  EXPECT_FALSE(request->IsDone()) << "published by the frame loop, not by the transport";
  harness.Engine().Step(kFrame);
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Text(), "ok");
}

TEST(WebRequest, TimeOutAbortAndShutdownEndRequestsThatNeverFinish) {
  // Held by pointer so that the test can shut the engine down halfway and still look at its
  // requests and transfers.
  auto harness = std::make_unique<EngineHarness>();
  auto transport = InstallHeld();
  auto timed = WebRequest::Get("test://host/slow");
  // Five frames of 0.1 s: still open after the fourth, ended in the fifth. The transfer must be
  // told as well, otherwise the transport would go on working for a request that is over.
  timed->SetTimeout(0.5);
  timed->Send();
  auto aborted = WebRequest::Get("test://host/aborted");
  aborted->Send();
  auto open = WebRequest::Get("test://host/open");
  open->Send();

  harness->StepFrames(4, kFrame);
  EXPECT_FALSE(timed->IsDone());
  harness->Engine().Step(kFrame);  // 0.5 s of frame time since Send
  ASSERT_TRUE(timed->IsDone());
  EXPECT_EQ(timed->Error(), "request timed out after 0.5 s: test://host/slow");
  EXPECT_TRUE(transport->transfers[0]->Aborted());

  // Unlike a transport's result, an abort by the owner does not wait for a frame; no Step lies
  // between this call and the check.
  aborted->Abort();
  EXPECT_TRUE(aborted->IsDone()) << "at once";
  EXPECT_EQ(aborted->Error(), "request aborted: test://host/aborted");
  EXPECT_TRUE(transport->transfers[1]->Aborted());
  // A request is good for one run; sending an ended one again throws instead of starting over.
  EXPECT_THROW(aborted->Send(), std::logic_error);

  // Shutdown must end what is still open, so that an owner who waits on the request sees it done
  // rather than open for good.
  harness.reset();
  EXPECT_TRUE(open->IsDone());
  EXPECT_TRUE(transport->transfers[2]->Aborted());
}

namespace {

// A request under a load time limit of 0.5 s, held open by its transport.
struct LoadLimitCase {
  const char* name;
  // 0 means no time-out of its own.
  double ownTimeout = 0;
  // A body written to a file is not held to the load limit, since that limit is about bodies kept
  // in memory.
  bool toFile = false;
  // 0 switches the limit off.
  double loadLimit = 0.5;
  double endsAt = -1;   // frame time since Send at which it ends; -1: still open after 1 s
  bool warned = false;  // the load limit, not its own time-out, ended it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadLimitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LoadLimitCase& c, std::ostream* out) { *out << c.name; }

class WebRequestLoadLimit : public ::testing::TestWithParam<LoadLimitCase> {};

}  // namespace

TEST_P(WebRequestLoadLimit, ABodyKeptInMemoryEndsAtTheLoadLimitOrItsOwnTimeOut) {
  const LoadLimitCase& c = GetParam();
  auto harness = std::make_unique<EngineHarness>();
  tavrel::test::LogRecorder log;
  auto transport = InstallHeld();
  // The limit is shared by all requests, so it is put back straight after Send, before any ASSERT
  // can leave the test early and hand a changed limit to later tests.
  WebRequest::SetDefaultLoadTimeout(c.loadLimit);
  auto request = WebRequest::Get("test://host/trickle");
  request->SetTimeout(c.ownTimeout);
  if (c.toFile) request->SetDownloadFile((harness->Persistent().Path() / "into.bin").string(), 0);
  request->Send();
  WebRequest::SetDefaultLoadTimeout(WebRequest::kDefaultLoadTimeout);  // read at Send
  double elapsed = 0;
  // Ten additions of 0.1 give slightly less than 1.0 in floating point. Without the small
  // allowance an eleventh frame would run.
  while (!request->IsDone() && elapsed < 1.0 - 1e-9) {
    harness->Engine().Step(kFrame);
    elapsed += kFrame;
  }
  if (c.endsAt < 0) {
    EXPECT_FALSE(request->IsDone()) << "still open after " << elapsed << " s";
  } else {
    ASSERT_TRUE(request->IsDone());
    EXPECT_NEAR(elapsed, c.endsAt, 1e-9);
    std::ostringstream limit;
    // A stream writes 0.5 as "0.5", which is how the error text has it; std::to_string would give
    // "0.500000".
    limit << c.endsAt;
    EXPECT_EQ(request->Error(), "request timed out after " + limit.str() + " s: test://host/trickle");
    EXPECT_TRUE(transport->transfers[0]->Aborted()) << "the transport lets go of it";
  }
  // The text can name 0.5 s outright, as each case that expects the warning uses that limit.
  // Counting also proves its absence: with a time-out of 0.3 s the request ends first by its own
  // rule, and no warning may appear.
  EXPECT_EQ(log.Count(LogType::Warning, "web load ended: test://host/trickle ran past the 0.5 s a load kept in memory may take"),
            c.warned ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebRequestLoadLimit,
    ::testing::Values(LoadLimitCase{"NoTimeOutOfItsOwn", 0, false, 0.5, 0.5, true},
                      LoadLimitCase{"ALongerTimeOutOfItsOwn", 3, false, 0.5, 0.5, true},
                      LoadLimitCase{"AShorterTimeOutOfItsOwn", 0.3, false, 0.5, 0.3, false},
                      LoadLimitCase{"IntoADownloadFile", 0, true, 0.5, -1, false},
                      LoadLimitCase{"ADownloadFileKeepsItsOwnTimeOut", 0.8, true, 0.5, 0.8, false},
                      LoadLimitCase{"NoLoadLimit", 0, false, 0, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An exception from StartTransfer must not escape from Send. It becomes the request's error, with
// the exception's text in brackets, and is read after a frame like any other result.
TEST(WebRequest, ATransportThatFailsToStartEndsTheRequestWithItsReason) {
  struct Broken : WebTransport {
    void StartTransfer(std::shared_ptr<WebTransfer>) override { throw std::runtime_error("no network"); }
  };
  EngineHarness harness;
  WebRequestSystem::Current().SetTransport("test", std::make_shared<Broken>());
  auto request = WebRequest::Get("test://host/x");
  request->Send();
  harness.Engine().Step(kFrame);
  EXPECT_EQ(request->Error(), "request could not start: test://host/x (no network)");
}

namespace {
// Does nothing itself; a coroutine needs a behaviour to run on.
struct Host : Behaviour {};

// The request is taken by value, so the coroutine shares ownership while it is suspended.
// resumedIn is a reference to the caller's variable, which must therefore outlive the wait.
Routine Load(std::shared_ptr<WebRequest> request, int64_t& resumedIn) {
  request->Send();
  co_await WaitForRequest(request);
  resumedIn = Time::FrameCount();
}
}  // namespace

TEST(WebRequest, ARoutineWaitingForARequestResumesInTheFrameItIsDone) {
  EngineHarness harness;
  harness.Persistent().Write("a.txt", "hello");
  auto request = WebRequest::Get("file://" + harness.Persistent().Str() + "/a.txt");
  // Stays -1 if the routine never resumes, which no frame count can be mistaken for.
  int64_t resumedIn = -1;
  GameObject::Create("Host")->AddComponent<Host>()->StartCoroutine(Load(request, resumedIn));
  harness.StepFrames(2, kFrame);
  // Two frames are run, but the routine must go on in the first, the one that publishes the
  // result. Resuming a frame late would give 2.
  EXPECT_EQ(resumedIn, 1);
  EXPECT_EQ(request->Text(), "hello");
}

TEST(WebRequest, RangeAndDownloadFileReachTheTransferAndBadSettingsAreRefused) {
  EngineHarness harness;
  auto transport = InstallHeld();
  auto resumed = WebRequest::Get("test://host/a");
  // No range is set here: the 100 bytes already on disk turn into the header "bytes=100-".
  resumed->SetDownloadFile("/data/a.bin", 100);
  resumed->Send();
  auto ranged = WebRequest::Get("test://host/b");
  // Set together with a resume point of 100 on purpose, to show which of the two decides the
  // header.
  ranged->SetRange(5, 9);
  ranged->SetDownloadFile("/data/b.bin", 100);
  ranged->Send();
  auto open = WebRequest::Get("test://host/c");
  // Without a second argument the range runs to the end of the file.
  open->SetRange(7);
  open->Send();
  ASSERT_EQ(transport->transfers.size(), 3u);
  EXPECT_EQ(transport->transfers[0]->RangeHeader(), "bytes=100-");
  EXPECT_EQ(transport->transfers[0]->Target().file, "/data/a.bin");
  EXPECT_EQ(transport->transfers[0]->Target().resumeFrom, 100);
  EXPECT_EQ(transport->transfers[1]->RangeHeader(), "bytes=5-9") << "a chosen range stands";
  EXPECT_EQ(transport->transfers[2]->RangeHeader(), "bytes=7-");
  EXPECT_EQ(transport->transfers[2]->Target().file, "");

  auto bad = WebRequest::Get("test://host/d");
  // Each setter throws before it changes anything, which the empty header list at the end
  // confirms. The first value holds a line break, which would otherwise add a header line of the
  // caller's choice; the range 5 to 4 ends before it starts. The lambdas capture by reference, so
  // they must run while bad exists.
  const std::vector<std::function<void()>> refused = {
      [&] { bad->SetRequestHeader("X-Token", "a\r\nHost: elsewhere"); },
      [&] { bad->SetRequestHeader("Bad Name", "v"); },
      [&] { bad->SetRequestHeader("", "v"); },
      [&] { bad->SetRange(-1); },
      [&] { bad->SetRange(5, 4); },
      [&] { bad->SetDownloadFile("", 0); },
      [&] { bad->SetDownloadFile("/data/d.bin", -2); },
  };
  for (size_t i = 0; i < refused.size(); ++i) EXPECT_THROW(refused[i](), std::invalid_argument) << i;
  EXPECT_TRUE(bad->RequestHeaders().empty());
}

TEST(WebRequest, ADroppedRequestIsAbortedAndShutdownStopsEachTransportOnce) {
  auto harness = std::make_unique<EngineHarness>();
  auto transport = InstallHeld();
  // One transport under two schemes, so that shutdown has the chance to stop it twice.
  WebRequestSystem::Current().SetTransport("test2", transport);
  auto dropped = WebRequest::Get("test://host/dropped");
  dropped->Send();
  // This was the last owner. Neither the system nor the transport's hold on the transfer keeps the
  // request alive, and the next frame aborts the transfer and forgets it.
  dropped.reset();
  harness->Engine().Step(kFrame);
  EXPECT_TRUE(transport->transfers.at(0)->Aborted());
  EXPECT_EQ(WebRequestSystem::Current().InFlight(), 0u);

  auto kept = WebRequest::Get("test2://host/kept");
  kept->Send();
  // The counterpart of the dropped request: frames alone do not abort one that still has an owner.
  harness->StepFrames(2, kFrame);
  EXPECT_FALSE(transport->transfers.at(1)->Aborted()) << "held by its owner";
  harness.reset();
  EXPECT_EQ(transport->shutdowns, 1);
  EXPECT_EQ(kept->Error(), "request aborted: test2://host/kept");
}

namespace {
// Numbers the URLs from 0 and sends in that order, so a request's index is also its place in the
// queue. Group and time-out are set before Send. The caller holds the only reference to each
// request and can drop one by clearing its slot.
std::vector<std::shared_ptr<WebRequest>> SendInGroup(const std::shared_ptr<WebTransferGroup>& group, const std::string& prefix, int count,
                                                     double timeout = 0) {
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < count; ++i) {
    requests.push_back(WebRequest::Get(prefix + std::to_string(i)));
    requests.back()->SetGroup(group);
    requests.back()->SetTimeout(timeout);
    requests.back()->Send();
  }
  return requests;
}

std::vector<std::string> Urls(const std::vector<std::shared_ptr<WebTransfer>>& transfers) {
  std::vector<std::string> urls;
  for (const auto& t : transfers) urls.push_back(t->Url());
  return urls;
}
}  // namespace

// Six requests and two places: 0 and 1 run while 2 to 5 wait. Ending 0 starts 2; then 3 is aborted
// and 4 dropped, so 5 is the next in line.
TEST(WebTransferGroup, RunsAtMostItsLimitAndAnEndedTransferStartsTheNextOnItsOwnThread) {
  EngineHarness harness;
  auto transport = InstallHeld();
  auto group = std::make_shared<WebTransferGroup>(2);
  auto requests = SendInGroup(group, "test://host/", 6);
  EXPECT_EQ(Urls(transport->transfers), (std::vector<std::string>{"test://host/0", "test://host/1"}));
  EXPECT_EQ(group->Active(), 2u);
  EXPECT_EQ(group->Queued(), 4u);

  // Ended on another thread, between frames: the next one starts there and then.
  std::thread([t = transport->transfers[0]] { t->Finish({"", 200, {}, {'a'}}); }).join();
  EXPECT_EQ(Urls(transport->transfers).back(), "test://host/2");

  // Waiting requests that are aborted or dropped never start, and lose their place.
  requests[3]->Abort();
  // Leaves a null pointer in the slot, so index 4 must not be used below.
  requests[4].reset();
  harness.Engine().Step(kFrame);
  // What waits is 5 alone, as 2 is already running.
  EXPECT_EQ(group->Queued(), 1u);
  // Ending 1 starts 5. Ending 2 finds nobody waiting, so one transfer stays active.
  std::thread([t = transport->transfers[1]] { t->Finish({"failed", 500, {}, {}}); }).join();
  std::thread([t = transport->transfers[2]] { t->Finish({"", 200, {}, {}}); }).join();
  EXPECT_EQ(Urls(transport->transfers), (std::vector<std::string>{"test://host/0", "test://host/1", "test://host/2", "test://host/5"}));
  EXPECT_EQ(group->Active(), 1u) << "a failed transfer gives its place back too";

  harness.Engine().Step(kFrame);
  EXPECT_EQ(requests[0]->Text(), "a");
  EXPECT_EQ(requests[1]->Error(), "failed");
  EXPECT_EQ(requests[3]->Error(), "request aborted: test://host/3");
  EXPECT_FALSE(requests[5]->IsDone());
}

TEST(WebTransferGroup, AWaitingRequestsTimeOutCountsFromItsTurn) {
  auto harness = std::make_unique<EngineHarness>();
  auto transport = InstallHeld();
  auto group = std::make_shared<WebTransferGroup>(1);
  // One place and a limit of 0.35 s, which does not fall on a frame boundary; counted from Send it
  // would run out in the fourth frame.
  auto requests = SendInGroup(group, "test://host/", 3, 0.35);
  harness->StepFrames(3, kFrame);
  // Guards the index below, and shows that the other two have not started.
  ASSERT_EQ(transport->transfers.size(), 1u);
  transport->transfers[0]->Finish({"", 200, {}, {}});  // at 0.3 s: the second one's turn
  harness->StepFrames(3, kFrame);                        // 0.6 s since it was sent, 0.2 s since its turn
  EXPECT_EQ(requests[0]->Error(), "");
  EXPECT_FALSE(requests[1]->IsDone()) << "time spent waiting does not count";
  EXPECT_FALSE(requests[2]->IsDone());
  // Takes the second request past 0.35 s of its own turn. A time-out gives the place back just as
  // a finished transfer does, so the third one starts.
  harness->StepFrames(2, kFrame);
  EXPECT_EQ(requests[1]->Error(), "request timed out after 0.35 s: test://host/1");
  EXPECT_EQ(transport->transfers.size(), 3u) << "its place went to the third one";

  harness.reset();  // shutdown ends what still waits or runs
  EXPECT_EQ(requests[2]->Error(), "request aborted: test://host/2");
}

TEST(WebTransferGroup, TransfersThatEndWhileStartingRunThroughOneLoop) {
  // File URLs finish inside their start: a long queue behind a held transfer is started by one
  // loop when it ends, not by one nested call per file.
  EngineHarness harness;
  auto transport = InstallHeld();
  harness.Persistent().Write("f.txt", "x");
  // With one place, the held transfer blocks the whole queue until the test ends it.
  auto group = std::make_shared<WebTransferGroup>(1);
  auto first = SendInGroup(group, "test://host/", 1);
  const std::string file = "file://" + harness.Persistent().Str() + "/f.txt";
  std::vector<std::shared_ptr<WebRequest>> requests;
  // Enough that one nested call per file would be likely to exhaust the stack.
  for (int i = 0; i < 50000; ++i) {
    requests.push_back(WebRequest::Get(file));
    requests.back()->SetGroup(group);
    requests.back()->Send();
  }
  EXPECT_EQ(group->Queued(), 50000u);
  // The whole queue runs within this one call, so both counts are 0 before any frame. The requests
  // themselves still show their text only after the Step.
  transport->transfers.at(0)->Finish({"", 200, {}, {}});
  EXPECT_EQ(group->Active(), 0u);
  EXPECT_EQ(group->Queued(), 0u);
  harness.Engine().Step(kFrame);
  EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->Text() == "x"; }));

  // The aliasing constructor with an empty owner gives a pointer that is not null yet owns
  // nothing. A test for null would let it through, and the group could vanish under its requests,
  // so SetGroup refuses it.
  WebTransferGroup unowned(1);
  EXPECT_THROW(requests[0]->SetGroup(std::shared_ptr<WebTransferGroup>(std::shared_ptr<void>(), &unowned)), std::invalid_argument);
}

TEST(WebRequest, ADownloadFileIsMovedIntoPlaceOnlyWhenTheTransferSucceeds) {
  EngineHarness harness;
  const TempDir& dir = harness.Persistent();
  dir.Write("src.bin", "whole body");
  struct Case {
    std::string source;
    std::string moveTo;
    std::string error;  // a part of it; empty: success
  };
  // The third error names part2, which comes from the case's index in the loop below, so a case
  // put in before it changes that text.
  const std::vector<Case> cases = {
      {"src.bin", dir.Str() + "/done.bin", ""},
      {"missing.bin", dir.Str() + "/never.bin", "file not found"},
      {"src.bin", dir.Str() + "/no/such/folder/x.bin", "cannot move " + dir.Str() + "/part2 onto " + dir.Str() + "/no/such/folder/x.bin"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A part file of its own for each case, so that what one leaves behind cannot affect the next.
    const std::string part = dir.Str() + "/part" + std::to_string(i);
    auto request = WebRequest::Get("file://" + dir.Str() + "/" + c.source);
    request->SetDownloadFile(part, 0, c.moveTo);
    request->Send();
    harness.Engine().Step(kFrame);
    ASSERT_TRUE(request->IsDone()) << i;
    if (c.error.empty()) {
      EXPECT_EQ(request->Error(), "") << i;
      EXPECT_EQ(tavrel::test::ReadFile(c.moveTo), "whole body") << i;
      // The body is moved, not copied: after success the part file must be gone. After a failure
      // nothing may stand at the final name, since a file there is taken as complete.
      EXPECT_FALSE(std::filesystem::exists(part)) << i;
    } else {
      EXPECT_NE(request->Error().find(c.error), std::string::npos) << i << ": " << request->Error();
      EXPECT_FALSE(std::filesystem::exists(c.moveTo)) << i;
    }
  }
}

TEST(WebHeaders, LengthsAndRangesAreReadOnlyInTheirWellFormedShapes) {
  struct LengthCase {
    std::string text;
    int64_t value;
  };
  // Anything but plain decimal digits gives -1, though blanks around them are allowed.
  // 9223372036854775808 is one more than an int64_t holds and must be refused, not wrapped. The
  // last text is built with an explicit length of 3, so the zero byte is part of it and spoils the
  // number.
  for (const LengthCase& c : std::vector<LengthCase>{{"1000", 1000}, {" 0 ", 0}, {"", -1}, {"-5", -1}, {"+5", -1}, {"12a", -1},
                                                      {"1 2", -1}, {"0x10", -1}, {"999999999999999999", 999999999999999999},
                                                      {"9223372036854775808", -1}, {std::string("10\0", 3), -1}})
    EXPECT_EQ(ParseContentLength(c.text), c.value) << "\"" << c.text << "\"";

  struct RangeCase {
    std::string text;
    bool ok;
    int64_t first, last, size;
  };
  for (const RangeCase& c : std::vector<RangeCase>{{"bytes 400-999/1000", true, 400, 999, 1000},
                                                   {"BYTES 0-0/1", true, 0, 0, 1},
                                                   {"bytes 5-9/*", true, 5, 9, -1},
                                                   {"bytes */400", true, -1, -1, 400},
                                                   {"bytes */*", false, -1, -1, -1},
                                                   {"bytes 9-5/10", false, -1, -1, -1},
                                                   {"bytes 0-1000/1000", false, -1, -1, -1},
                                                   {"bytes 0-/1000", false, -1, -1, -1},
                                                   {"bytes=0-9/10", false, -1, -1, -1},
                                                   {"items 0-9/10", false, -1, -1, -1},
                                                   {"bytes -1-9/10", false, -1, -1, -1},
                                                   {"", false, -1, -1, -1}}) {
    ContentRange range;
    EXPECT_EQ(ParseContentRange(c.text, range), c.ok) << c.text;
    EXPECT_EQ(range.first, c.first) << c.text;
    EXPECT_EQ(range.last, c.last) << c.text;
    EXPECT_EQ(range.size, c.size) << c.text;
  }

  int64_t first = 0, last = 0;
  EXPECT_TRUE(ParseByteRange("bytes=400-999", first, last));
  EXPECT_EQ(first, 400);
  EXPECT_EQ(last, 999);
  // The header this code writes must be readable by its own parser; an open end comes back as -1.
  EXPECT_TRUE(ParseByteRange(ByteRangeHeader(5000), first, last));
  EXPECT_EQ(first, 5000);
  EXPECT_EQ(last, -1);
  EXPECT_FALSE(ParseByteRange("bytes=-500", first, last)) << "a suffix range is no resume";
  EXPECT_FALSE(ParseByteRange("bytes=9-5", first, last));
}

TEST(WebHeaders, ADownloadTakesOnly200OrA206ForTheBytesItAskedFor) {
  struct Case {
    long code;
    // First byte requested, or -1 if no range was asked for.
    int64_t asked;
    std::string contentRange;
    std::string error;  // a part of it; empty: the answer carries the file
  };
  // A 200 is fine even when byte 400 was asked for, because it brings the whole file. A 206 must
  // start exactly there: appending bytes 0 to 999 behind 400 existing ones would give a broken
  // file of plausible size.
  for (const Case& c : std::vector<Case>{{200, -1, "", ""},
                                         {200, 400, "", ""},
                                         {206, 400, "bytes 400-999/1000", ""},
                                         {206, 400, "bytes 0-999/1000", "starts at byte 0, not at the byte asked (400)"},
                                         {206, -1, "bytes 0-999/1000", "asked for no range"},
                                         {206, 400, "", "without a usable Content-Range"},
                                         {206, 400, "bytes */1000", "without a usable Content-Range"},
                                         {302, -1, "", "answer 302 carries no file (a redirect that was not followed"},
                                         {304, 400, "", "answer 304 carries no file"},
                                         {204, -1, "", "answer 204 carries no file"},
                                         {201, -1, "", "answer 201 carries no file"},
                                         {0, -1, "", "answer 0 carries no file"}}) {
    const std::string verdict = CheckDownloadAnswer(c.code, c.asked, c.contentRange, "http://h/f.bin");
    if (c.error.empty()) {
      EXPECT_EQ(verdict, "") << c.code << " " << c.contentRange;
    } else {
      EXPECT_NE(verdict.find(c.error), std::string::npos) << verdict;
      EXPECT_TRUE(verdict.ends_with(": http://h/f.bin")) << verdict;
    }
  }
}

TEST(WebHeaders, AUrlIsEncodedWhereItMustBeAndRefusedWhereItCannotBe) {
  struct Case {
    std::string url, sent;
  };
  // A "%" followed by two hex digits counts as an escape and stays; otherwise it becomes "%25", as
  // in "100%.bin" and "%zz". Bytes outside ASCII are escaped one by one, so a two-byte UTF-8
  // letter gives two escapes. The part before the path is left as it is, blanks included.
  for (const Case& c : std::vector<Case>{
           {"http://h:80/a b.bin", "http://h:80/a%20b.bin"},
           {"http://h/dir name/x?q=a b#f g", "http://h/dir%20name/x?q=a%20b#f%20g"},
           {"http://h/%20already%2Fencoded", "http://h/%20already%2Fencoded"},
           {"http://h/100%.bin", "http://h/100%25.bin"},
           {"http://h/%zz", "http://h/%25zz"},
           {"http://h/\xc3\xbc\"<>\\^`{|}", "http://h/%C3%BC%22%3C%3E%5C%5E%60%7B%7C%7D"},
           {"http://h/keep:@!$&'()*+,;=~._-/[x]", "http://h/keep:@!$&'()*+,;=~._-/[x]"},
           {"http://user name@h w/a b", "http://user name@h w/a%20b"},
           {"https://h", "https://h"},
           {"file:///data/a b.bin", "file:///data/a%20b.bin"}})
    EXPECT_EQ(EncodeUrl(c.url), c.sent) << c.url;

  EXPECT_EQ(CheckUrl("http://h/a b.bin"), "");
  EXPECT_EQ(CheckUrl("file:///a"), "");
  EXPECT_NE(CheckUrl("/data/a.bin").find("no scheme"), std::string::npos);
  EXPECT_NE(CheckUrl("").find("no scheme"), std::string::npos);
  // The explicit length keeps the zero byte inside the string; built from the literal alone, the
  // text would end before it.
  for (const std::string bad : {std::string("http://h/a\r\nHost: evil"), std::string("http://h/a\0.evil", 15), std::string("http://h/\x7f")})
    EXPECT_NE(CheckUrl(bad).find("control character"), std::string::npos) << bad;
  // 14 is the full length of the text: ten characters, a line break of two, the zero byte and the
  // "b".
  EXPECT_EQ(CheckUrl(std::string("http://h/a\r\n\0b", 14)), "the URL holds a control character: \"http://h/a\\r\\n\\x00b\"")
      << "written out, so the text cannot forge a log line";
}

namespace {

// A transport that answers a download as the test says, through the transfer's own body path.
struct ScriptedTransport : WebTransport {
  long code = 200;
  WebHeaders headers;
  std::string body;
  void StartTransfer(std::shared_ptr<WebTransfer> transfer) override {
    // The code goes along with the bytes, while the headers follow only in Finish. A wrong
    // Content-Range therefore shows up after the body has been handed over. Answers without a body
    // skip the call.
    if (!body.empty()) transfer->WriteBody(code, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    transfer->Finish({"", code, headers, {}});
  }
};

}  // namespace

TEST(WebRequest, ADownloadFileKeepsOnlyAnswersThatCarryItInFullAndOfTheExpectedLength) {
  struct Case {
    const char* name;
    long code;
    std::string contentRange;
    std::string body;
    // Full length of the finished file, including what was there before; -1 sets no expectation.
    int64_t expect;
    std::string error;  // a part of it; empty: success
    std::string file;   // what the file holds afterwards ("HEAD" was there before)
    bool moved;
  };
  // "HEAD" is 4 bytes and the resume point is 4. A fitting 206 appends "TAIL" and reaches 8; a 200
  // starts the file over. An answer of the wrong kind or range leaves "HEAD" as it was, ready for
  // another try. With "TA" the file holds 4 + 2 = 6 bytes, so it is kept but not moved.
  const std::vector<Case> cases = {
      {"RangeAnswered", 206, "bytes 4-7/8", "TAIL", 8, "", "HEADTAIL", true},
      {"WholeFileInstead", 200, "", "HEADTAIL", 8, "", "HEADTAIL", true},
      {"OtherBytesCutOffAgain", 206, "bytes 0-7/8", "HEADTAIL", -1, "starts at byte 0", "HEAD", false},
      {"NotModified", 304, "", "", -1, "answer 304 carries no file", "HEAD", false},
      {"RedirectNotFollowed", 302, "", "moved", -1, "answer 302 carries no file", "HEAD", false},
      {"OtherSuccessCode", 203, "", "page", -1, "answer 203 carries no file", "HEAD", false},
      {"ShorterThanExpected", 206, "bytes 4-5/8", "TA", 8, "holds 6 bytes, not the 8", "HEADTA", false},
      {"ErrorPageOfAnotherLength", 200, "", "<html>oops</html>", 8, "holds 17 bytes, not the 8", "<html>oops</html>", false},
  };
  for (const Case& c : cases) {
    // A new engine and folder for each case, so no earlier part file or transport plays a part.
    EngineHarness harness;
    auto transport = std::make_shared<ScriptedTransport>();
    transport->code = c.code;
    transport->body = c.body;
    if (!c.contentRange.empty()) transport->headers.emplace_back("Content-Range", c.contentRange);
    WebRequestSystem::Current().SetTransport("test", transport);
    const std::string part = harness.Persistent().Write("f.part", "HEAD").string(), done = harness.Persistent().Str() + "/f.bin";
    auto request = WebRequest::Get("test://host/f.bin");
    request->SetDownloadFile(part, 4, done);
    request->SetExpectedLength(c.expect);
    request->Send();
    harness.Engine().Step(kFrame);
    ASSERT_TRUE(request->IsDone()) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(request->Error(), "") << c.name;
    } else {
      EXPECT_NE(request->Error().find(c.error), std::string::npos) << c.name << ": " << request->Error();
    }
    EXPECT_EQ(std::filesystem::exists(done), c.moved) << c.name;
    // The content is looked up where the case says it should be: under the final name after a
    // move, else in the part file.
    EXPECT_EQ(tavrel::test::ReadFile(c.moved ? done : part), c.file) << c.name;
  }
}

TEST(WebRequest, ADownloadFileThatIsALinkIsNotFollowed) {
  EngineHarness harness;
  const TempDir& dir = harness.Persistent();
  dir.Write("src.bin", "body");
  const std::string outside = dir.Write("outside.txt", "precious").string();
  // Following the link would put "body" in place of "precious". The request must fail on the link
  // itself and leave the file behind it alone.
  std::filesystem::create_symlink(outside, dir.Path() / "link.part");
  auto request = WebRequest::Get("file://" + dir.Str() + "/src.bin");
  request->SetDownloadFile((dir.Path() / "link.part").string(), 0);
  request->Send();
  harness.Engine().Step(kFrame);
  ASSERT_TRUE(request->IsDone());
  EXPECT_NE(request->Error().find("cannot write " + dir.Str() + "/link.part"), std::string::npos) << request->Error();
  EXPECT_EQ(tavrel::test::ReadFile(outside), "precious");
}

// Ending the running transfer frees its place, and the waiting ones must not take it while they
// are being ended themselves. So the transport may have seen URL 0 alone, and both counts of the
// group must be back at 0.
TEST(WebTransferGroup, DroppingOrShuttingDownAWholeGroupStartsNoneOfItsWaitingTransfers) {
  for (const bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown ? "shutdown" : "dropped");
    auto harness = std::make_unique<EngineHarness>();
    auto transport = InstallHeld();
    auto group = std::make_shared<WebTransferGroup>(1);
    auto requests = SendInGroup(group, "test://host/", 3);
    if (shutdown) {
      harness.reset();
    } else {
      // Drops all three owners at once; the frame after it notices and cleans up.
      requests.clear();
      harness->Engine().Step(kFrame);
    }
    EXPECT_EQ(Urls(transport->transfers), std::vector<std::string>{"test://host/0"});
    EXPECT_EQ(group->Queued(), 0u);
    EXPECT_EQ(group->Active(), 0u);
  }
}

TEST(WebRequest, IsLocalUrlKnowsTheAddressesOfThisMachine) {
  const struct {
    const char* url;
    bool local;
  } cases[] = {
      {"file:///data/a.bin", true},
      {"http://127.0.0.1:8080/a", true},
      {"https://127.10.20.30/a", true},
      {"http://localhost/a", true},
      {"http://LocalHost:80", true},
      {"http://user:pw@127.0.0.1/a", true},
      {"http://[::1]:9000/a", true},
      {"http://a.localhost/x", true},
      {"http://example.org/a", false},
      {"http://127.0.0.1.example.org/a", false},
      {"http://128.0.0.1/a", false},
      {"http://127.0.0.256/a", false},
      {"http://127.0.0/a", false},
      {"http://[::2]/a", false},
      {"http://localhost@example.org/a", false},
      {"http://example.org/?next=http://127.0.0.1/", false},
      {"127.0.0.1/a", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLocalUrl(c.url), c.local) << c.url;
}

// What a stepped run waits for: requests to this machine count from Send, also while they wait
// for their turn in a group, until their transfer ends, on whatever thread it ends; requests
// to other hosts never count.
TEST(WebRequest, UnfinishedLocalTransfersCountUntilEachTransferEnds) {
  EngineHarness harness;
  auto transport = InstallHeld();
  WebRequestSystem& system = WebRequestSystem::Current();
  auto alone = WebRequest::Get("test://127.0.0.1/alone");
  auto remote = WebRequest::Get("test://example.org/remote");
  alone->Send();
  remote->Send();
  auto group = std::make_shared<WebTransferGroup>(1);
  // The second of these still waits for its place but counts already: one alone plus two in the
  // group make 3.
  auto grouped = SendInGroup(group, "test://localhost/", 2);
  EXPECT_EQ(system.UnfinishedLocalTransfers(), 3u);

  std::thread([t = transport->transfers[0]] { t->Finish({"", 200, {}, {}}); }).join();
  EXPECT_EQ(system.UnfinishedLocalTransfers(), 2u) << "before any frame publishes it";
  // Index 2 is the group's first request, after alone and remote. Ending it starts the second on
  // the same thread, which becomes index 3; the count must not touch 0 in between, or a stepped
  // run would go on too early.
  std::thread([t = transport->transfers[2]] { t->Finish({"", 200, {}, {}}); }).join();
  EXPECT_EQ(system.UnfinishedLocalTransfers(), 1u) << "the next of the group is under way";
  // A failed transfer is ended too, and must leave the count.
  std::thread([t = transport->transfers[3]] { t->Finish({"failed", 500, {}, {}}); }).join();
  EXPECT_EQ(system.UnfinishedLocalTransfers(), 0u);

  harness.Engine().Step(kFrame);
  EXPECT_TRUE(alone->IsDone() && grouped[0]->IsDone() && grouped[1]->IsDone());
  // Still open, and yet the count is 0: waiting for a foreign host could hold up a stepped run
  // without limit.
  EXPECT_FALSE(remote->IsDone());
  EXPECT_EQ(system.UnfinishedLocalTransfers(), 0u);
}
