/*
 * Takes a snapshot of unfinished background work and polls it until nothing is left or the time
 * limit has passed. Nothing signals the waiting thread: each look counts everything afresh through
 * CurrentPendingWork. No state is kept here between calls.
 */
#include "scheduling/PendingWork.h"

#include <algorithm>
#include <thread>

#include "engine/Engine.h"
#include "engine/WebRequest.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/ImageDecode.h"
#include "scheduling/ThreadMgr.h"

namespace Common {

namespace {

std::string Count(int64_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string PendingWork::Describe() const {
  std::string text;
  auto add = [&text](int64_t n, const char* one, const char* many) {
    if (n == 0) return;
    if (!text.empty()) text += ", ";
    text += Count(n, one, many);
  };
  add(workerTasks, "worker task", "worker tasks");
  add(static_cast<int64_t>(localRequests), "web request to this machine", "web requests to this machine");
  add(assetPackLoads, "asset pack load", "asset pack loads");
  add(pictureDecodes, "picture decode", "picture decodes");
  return text.empty() ? "nothing" : text;
}

PendingWork CurrentPendingWork() {
  PendingWork work;
  // Without a pool, an engine or a web request system the matching count stays 0, so the wait does
  // not depend on them.
  if (const ThreadMgr* pool = ThreadMgr::Instance()) work.workerTasks = pool->PendingTasks();
  if (engine::Engine* e = engine::Engine::CurrentOrNull())
    if (const auto* web = e->GetSystem<engine::WebRequestSystem>()) work.localRequests = web->UnfinishedLocalTransfers();
  work.assetPackLoads = engine::AssetPackLoad::Running();
  work.pictureDecodes = engine::PictureDecode::Running();
  return work;
}

PendingWork WaitForPendingWork(std::chrono::nanoseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + limit;
  // Most work ends within microseconds of the frame that started it: look again at once a
  // few times, then sleep a little longer each time, up to a millisecond.
  std::chrono::microseconds pause{0};
  for (int look = 0;; ++look) {
    PendingWork work = CurrentPendingWork();
    // The limit is checked after the count, so even a limit of 0 returns one fresh snapshot.
    if (work.None() || Clock::now() >= until) return work;
    if (look < 16) {
      std::this_thread::yield();
      continue;
    }
    // After 16 looks that only yield, the pauses run 20, 40, 80, 160, 320 and 640 microseconds,
    // then stay at 1000.
    pause = std::min(std::chrono::microseconds(1000), std::max(std::chrono::microseconds(20), pause * 2));
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace Common
