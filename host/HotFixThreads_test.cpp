// The host controller's own threads, with the stand-in domain instead of the script runtime
// (so these run under the thread sanitizer too): the layer's files read on workers, their
// progress reported from there into the update screen's map, and the hand-over of what was
// read to the main thread, where it is restored, checked and loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptHost.h"
#include "host/HotFixMgr.h"
#include "host/StandInLayerDomain.h"
#include "scheduling/PendingWork.h"
#include "scheduling/ThreadMgr.h"

using namespace tavrel::hosttest;
using engine::LogType;
using Tavrel::StandInLayer;
using Tavrel::StandInLayerDomain;
using tavrel::test::LogRecorder;

namespace {

// A world whose host loads into a stand-in running `layer`, with the Recorder layer's files in
// the package folder.
struct StandInWorld {
  // The files must be placed and the factory handed over before Boot, which copies the factory
  // into the scene it registers.
  explicit StandInWorld(std::shared_ptr<StandInLayer> l = std::make_shared<StandInLayer>()) : layer(std::move(l)) {
    HostWorld::PlaceLayer("Recorder", w.PackageFolder());
    w.UseLayerDomain(StandInLayerDomain::Factory(layer));
  }
  // Left unnormalised on purpose of comparison: ProgressOf matches names exactly, so this has to
  // be spelled as the host reports it. The two ".." climb from app/streaming to the temporary
  // folder, so it names the same file as PackageFolder() does.
  std::string Packaged(const char* file) const { return w.StreamingRoot().string() + "/../../BuildData/InnerPackages/" + file; }

  HostWorld w;
  std::shared_ptr<StandInLayer> layer;
};

// The assembly or symbols as built, before publishing: what the host must arrive at after
// restoring the published files.
std::vector<uint8_t> BuiltTestLayer(const char* file) { return ReadAll(fs::path(TAVREL_SCRIPT_BUILD_DIR) / "TestLayers" / file); }

}  // namespace

TEST(HotFixThreads, FilesReadOnWorkersReachTheDomainRestoredAndOnTheMainThread) {
  StandInWorld s;
  LogRecorder log;
  s.w.Boot();
  s.w.ContentIsCurrent();
  ASSERT_TRUE(s.w.StepUntilStarted()) << "the stand-in's Start ran";

  const StandInLayer::Notes notes = s.layer->Read();
  ASSERT_EQ(notes.loaded.size(), 2u);
  EXPECT_EQ(notes.loaded[0].name, "HostApi.dll");
  EXPECT_EQ(notes.loaded[0].role, engine::ScriptAssemblyRole::Host);
  EXPECT_EQ(notes.loaded[1].role, engine::ScriptAssemblyRole::Layer);
  EXPECT_EQ(notes.loaded[1].image, BuiltTestLayer("Recorder.dll")) << "read whole on a worker, restored on the main thread";
  EXPECT_EQ(notes.loaded[1].symbols, BuiltTestLayer("Recorder.dll.mdb"));
  // Read right after IsStarted first holds, so Start stands alone; further frames would add the
  // phase calls.
  EXPECT_EQ(notes.calls, std::vector<std::string>{"Start"});
  EXPECT_FALSE(notes.offThread) << "loads and calls stay on the main thread";
  EXPECT_EQ(log.Count(LogType::Error), 0);

  for (const std::string& file : {s.Packaged("Data/1003/10031"), s.Packaged("Data/1003/10032")}) {
    const auto reports = s.w.Screen()->ProgressOf(file);
    ASSERT_FALSE(reports.empty()) << file;
    EXPECT_EQ(reports.back().fraction, 1.0f) << file;
    for (const auto& r : reports) EXPECT_FALSE(r.fromMainThread) << "reported from the worker that read it: " << file;
  }
}

TEST(HotFixThreads, TheLayersOwnThreadsReportPreloadProgressWhileFramesRun) {
  // The layer's preloads report their progress from threads of its own while the main thread
  // steps frames and the host replaces the report hooks.
  constexpr int kThreads = 4, kReports = 200;
  // The lambda captures the thread list and the counter by reference, so both are declared before
  // the world and outlive it.
  auto layer = std::make_shared<StandInLayer>();
  std::vector<std::thread> readers;
  std::atomic<int> sent{0};
  layer->start = [&] {
    for (int t = 0; t < kThreads; ++t) {
      // Copied into the thread's lambda, because this string ends with the loop pass while the
      // thread is still reporting.
      const std::string name = "Preload/" + std::to_string(t);
      engine::ScriptHost::AddPreLoadFile(name);
      readers.emplace_back([name, &sent] {
        for (int i = 1; i <= kReports; ++i) {
          // Runs from 1/200 = 0.005 up to 200/200, which is exactly 1, so the last report can be
          // compared without a tolerance.
          engine::ScriptHost::PreLoadFile(name, static_cast<float>(i) / kReports);
          // Counted after the report call returns: once the total is 4 * 200 = 800, no report is
          // still under way.
          ++sent;
        }
      });
    }
  };
  StandInWorld s(layer);
  s.w.Boot();
  s.w.ContentIsCurrent();
  ASSERT_TRUE(s.w.StepUntilStarted());
  while (sent < kThreads * kReports) s.w.Step(1);
  // The threads may still be leaving their loops after the last count, and destroying a joinable
  // std::thread would terminate the process.
  for (std::thread& t : readers) t.join();
  for (int t = 0; t < kThreads; ++t) {
    const auto reports = s.w.Screen()->ProgressOf("Preload/" + std::to_string(t));
    // Each name is reported by one thread alone, so its entries keep the order of sending; exactly
    // 200 means none was lost or doubled while frames ran.
    ASSERT_EQ(reports.size(), static_cast<size_t>(kReports)) << t;
    EXPECT_EQ(reports.back().fraction, 1.0f);
    EXPECT_FALSE(reports.front().fromMainThread);
  }
}

TEST(HotFixThreads, AControllerDestroyedWhileItsFilesAreReadLoadsNothing) {
  StandInWorld s;
  s.w.Boot();
  s.w.ContentIsCurrent();
  // Workers are reading; the controller goes before their completions come back.
  engine::GameObject::DestroyImmediate(&s.w.Host()->GetGameObject());
  // Lets the reads finish, then steps frames so that their completions get a chance to run;
  // without both, the checks below could pass merely because nothing had come back yet.
  Common::WaitForPendingWork(std::chrono::seconds(20));
  s.w.Step(5);
  const StandInLayer::Notes notes = s.layer->Read();
  EXPECT_TRUE(notes.calls.empty());
  // Looks for the layer's role only, so a host API assembly loaded before the controller went does
  // not fail the test.
  EXPECT_TRUE(std::none_of(notes.loaded.begin(), notes.loaded.end(),
                           [](const StandInLayer::Assembly& a) { return a.role == engine::ScriptAssemblyRole::Layer; }));
}

TEST(HotFixThreads, AFileThatAppearsLaterIsReadOnARetryAndLoadedOnce) {
  StandInWorld s;
  const fs::path assembly = s.w.PackageFolder() / "Data/1003/10031";
  // Kept in memory so that the very same bytes can be put back once the first read has failed.
  const std::vector<uint8_t> stored = ReadAll(assembly);
  fs::remove(assembly);
  LogRecorder log;
  s.w.Boot();
  s.w.ContentIsCurrent();
  // Waits for the path to turn up in the log, which shows that a read was tried without the file
  // before it is written back.
  ASSERT_TRUE(s.w.StepUntil([&] { return log.Contains(s.Packaged("Data/1003/10031")); })) << "the failed read is reported";
  EXPECT_FALSE(s.w.Host()->IsStarted());
  WriteAll(assembly, stored);
  ASSERT_TRUE(s.w.StepUntilStarted());
  const StandInLayer::Notes notes = s.layer->Read();
  // A single Start shows that the failed attempt did not start the layer and that the retry
  // started it once.
  EXPECT_EQ(notes.calls, std::vector<std::string>{"Start"});
  EXPECT_EQ(notes.loaded.back().image, BuiltTestLayer("Recorder.dll"));
}

TEST(HotFixThreads, ReadsWaitForAFreeWorkerWhenThePoolIsFull) {
  StandInWorld s;
  LogRecorder log;
  s.w.Boot();
  // Set after Boot but before loading begins, so that the first request for a read already finds
  // no worker.
  Common::ThreadMgr::Instance()->SetMaxThreadCount(0);
  s.w.ContentIsCurrent();
  // Checked before any frame is stepped: the warning comes from the request itself, made inside
  // ContentIsCurrent.
  EXPECT_EQ(log.Count(LogType::Warning, "every worker is busy; the read of " + s.Packaged("Data/1003/10031") + " waits for a free one"), 1);
  s.w.Step(5);
  EXPECT_FALSE(s.w.Host()->IsStarted());
  Common::ThreadMgr::Instance()->SetMaxThreadCount(3);
  ASSERT_TRUE(s.w.StepUntilStarted());
  // Counts warnings of any text over the whole run, the five blocked frames included.
  EXPECT_EQ(log.Count(LogType::Warning), 1) << "asked again each frame, warned once";
}

TEST(HotFixThreads, TheEntryFailingInEachPhaseIsReportedAndTheHostGoesOn) {
  auto layer = std::make_shared<StandInLayer>();
  // Phase 1 is UpdateB; phases 0 and 2 return normally.
  layer->update = [](int phase, float) {
    if (phase == 1) throw engine::ScriptError("UpdateB broke");
  };
  layer->handleCMD = [](const std::string& cmd) { throw engine::ScriptError("no such command: " + cmd); };
  StandInWorld s(layer);
  LogRecorder log;
  s.w.Boot();
  s.w.ContentIsCurrent();
  ASSERT_TRUE(s.w.StepUntilStarted());
  s.w.Step(3);
  // Three frames of 0.02 s cover only 0.06 s, well within one throttling interval, so repeated
  // failures still give one line.
  EXPECT_EQ(log.Count(LogType::Error, "the game layer's UpdateB failed: UpdateB broke"), 1) << "throttled: once a second";
  // Unlike the phases, whose errors end in the log, a command has a caller waiting for its
  // outcome.
  EXPECT_THROW(s.w.Host()->HandleCMD("Hello"), engine::ScriptError) << "a command's failure reaches the caller";
  const auto calls = s.layer->Read().calls;
  // One call for each of the three frames at least, though UpdateB threw in the frames before.
  EXPECT_GE(std::count(calls.begin(), calls.end(), "UpdateA"), 3) << "the other phases go on";
}

TEST(HotFixThreads, ALayerThreadStillReportingWhenTheControllerGoesIsSafe) {
  // The controller empties its hooks before the layer's Destroy stops the layer's threads; a
  // report from one of them in between finds an empty action, not one being replaced.
  auto layer = std::make_shared<StandInLayer>();
  // These three are captured by reference in the layer's callbacks, so they are declared ahead of
  // the world that runs them.
  std::atomic<bool> stop{false};
  std::atomic<int> reports{0};
  std::thread reporter;
  layer->start = [&] {
    reporter = std::thread([&] {
      while (!stop) {
        engine::ScriptHost::PreLoadFile("Preload/1", 0.5f);
        ++reports;
      }
    });
  };
  layer->destroy = [&] {
    // The flag has to be set before the join, or the reporter would loop on and the join would
    // never return.
    stop = true;
    reporter.join();
  };
  StandInWorld s(layer);
  s.w.Boot();
  s.w.ContentIsCurrent();
  ASSERT_TRUE(s.w.StepUntilStarted());
  while (reports < 100) s.w.Step(1);
  engine::GameObject::DestroyImmediate(&s.w.Host()->GetGameObject());
  // The hundred reports awaited above prove that the thread had started, so not being joinable can
  // only mean that it was joined.
  EXPECT_FALSE(reporter.joinable()) << "the layer's Destroy ran and stopped its thread";
  EXPECT_EQ(s.layer->Read().calls.back(), "Destroy");
}
