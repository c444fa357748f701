/*
 * Runs web transfers on one network thread around a curl multi handle. StartTransfer brings that
 * thread up on first use, queues the transfer under a lock and wakes the poll; Run takes the queue
 * over, turns its entries into jobs, drives them and finishes each with its outcome. The queue and
 * the stop flag are shared under Core's mutex, the job list belongs to the network thread, and the
 * active count is atomic. Shutdown sets the flag, wakes and joins the thread, then finishes what
 * was queued too late.
 */
#include "engine/web/CurlTransport.h"

#include "engine/web/CurlApi.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "CurlEasy.h"
#include "engine/Log.h"

namespace engine::web {

namespace {

// One transfer on the network thread: the request's transfer and its curl handle.
struct Job {
  // The callbacks capture `this`, so a job must stay at one address; that is why the job list
  // holds pointers. `transfer` is declared before `easy` because the handle's setup already reads
  // from it.
  Job(const CurlOptions& options, std::shared_ptr<WebTransfer> t)
      : transfer(std::move(t)),
        easy(
            options, transfer->Url(), transfer->Method(), transfer->RequestHeaders(), transfer->RequestBody(),
            [this](long code, const uint8_t* data, size_t size) { return transfer->WriteBody(code, data, size); },
            [this](int64_t now, int64_t total) {
              // curl gives a total of 0 while the length is unknown; the progress is then left
              // alone and nothing is divided by zero.
              if (total > 0) transfer->SetProgress(static_cast<float>(static_cast<double>(now) / static_cast<double>(total)));
              return !transfer->Aborted();
            },
            [this](long code, const WebHeaders& headers) { return transfer->TakeHead(code, headers); }) {}

  // Hands the outcome to the request.
  void Finish(std::string error) {
    WebResponse r;
    r.error = std::move(error);
    r.responseCode = easy.ResponseCode();
    r.headers = easy.Headers();
    transfer->Finish(std::move(r));
  }

  std::shared_ptr<WebTransfer> transfer;
  detail::CurlEasy easy;
};

}  // namespace

// What the network thread and the request side share.
struct CurlTransport::Core {
  explicit Core(CurlOptions o) : options(std::move(o)) {
    detail::EnsureCurlReady();
    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, options.maxHostConnections);
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, options.maxTotalConnections);
  }
  // Run returns only after it has released its jobs, so no easy handle is attached to the multi
  // handle any more.
  ~Core() { curl_multi_cleanup(multi); }

  void Wake() { curl_multi_wakeup(multi); }
  void Run();
  // Ends a job and lets go of it; the iterator after it.
  std::vector<std::unique_ptr<Job>>::iterator Release(std::vector<std::unique_ptr<Job>>::iterator job, std::string error);

  const CurlOptions options;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<std::shared_ptr<WebTransfer>> pending;  // guarded by mutex
  bool stopping = false;                               // guarded by mutex
  std::atomic<size_t> active{0};
  std::vector<std::unique_ptr<Job>> jobs;  // network thread only
};

// The order counts: the handle leaves the multi handle before erase destroys the job and cleans
// the handle up, and Finish still needs the living job.
std::vector<std::unique_ptr<Job>>::iterator CurlTransport::Core::Release(std::vector<std::unique_ptr<Job>>::iterator job, std::string error) {
  curl_multi_remove_handle(multi, (*job)->easy.Handle());
  (*job)->Finish(std::move(error));
  return jobs.erase(job);
}

void CurlTransport::Core::Run() {
  for (;;) {
    std::vector<std::shared_ptr<WebTransfer>> fresh;
    bool stop;
    {
      // The lock covers just the swap; transfers are finished outside it, so StartTransfer is not
      // held up by that work.
      std::lock_guard<std::mutex> g(mutex);
      fresh.swap(pending);
      stop = stopping;
    }
    for (auto& transfer : fresh) {
      if (stop || transfer->Aborted()) {
        transfer->Finish({"request aborted: " + transfer->Url(), 0, {}, {}});
        continue;
      }
      auto job = std::make_unique<Job>(options, std::move(transfer));
      // This handle was not added to the multi handle, so the job finishes directly and not
      // through Release.
      if (!job->easy.SetupError().empty()) {
        job->Finish(job->easy.SetupError());
        continue;
      }
      // Lets the completion message below lead from the curl handle back to its job.
      curl_easy_setopt(job->easy.Handle(), CURLOPT_PRIVATE, job.get());
      curl_multi_add_handle(multi, job->easy.Handle());
      jobs.push_back(std::move(job));
    }
    // Let go of what was aborted (or of everything, when stopping).
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (stop || (*it)->transfer->Aborted()) {
        const std::string url = (*it)->transfer->Url();
        it = Release(it, (stop ? "web transport shut down: " : "request aborted: ") + url);
      } else {
        ++it;
      }
    }
    active.store(jobs.size(), std::memory_order_release);
    // The jobs are gone and the active count is 0 at this point, so the thread can end.
    if (stop) return;

    int running = 0;
    curl_multi_perform(multi, &running);
    // Collect what finished before waiting, or transfers that all end in one step wait out a
    // whole poll time-out.
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* done = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &done);
      // Copied out first, because the message does not survive the removal of its handle in
      // Release.
      const CURLcode result = msg->data.result;
      for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (it->get() != done) continue;
        Release(it, done->easy.Outcome(result, done->transfer->BodyError()));
        // Release has erased the job, so both `it` and `done` are stale and the search must end
        // here.
        break;
      }
    }
    active.store(jobs.size(), std::memory_order_release);
    // Returns early on socket activity or a Wake, so a new transfer or an abort does not wait out
    // the poll.
    curl_multi_poll(multi, nullptr, 0, detail::kPollMillis, nullptr);
  }
}

CurlTransport::CurlTransport(CurlOptions options) : options_(std::move(options)) {
  const std::string& bundle = options_.caBundlePath;
  if (!bundle.empty() && !std::ifstream(bundle).good())
    Debug::LogError("CA bundle " + bundle + " cannot be read: https requests will fail their certificate checks");
}

CurlTransport::~CurlTransport() { Shutdown(); }

// After Shutdown this starts nothing: it gives the old core, whose stop flag is or will soon be
// set, or null if there was none.
std::shared_ptr<CurlTransport::Core> CurlTransport::Started() {
  std::lock_guard<std::mutex> g(startMutex_);
  if (!core_ && !shutDown_) {
    core_ = std::make_shared<Core>(options_);
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([core = core_] { core->Run(); });
  }
  return core_;
}

void CurlTransport::StartTransfer(std::shared_ptr<WebTransfer> transfer) {
  const std::shared_ptr<Core> core = Started();
  if (core) {
    // A weak pointer, because a transfer may outlive the transport, and a strong one would form a
    // cycle with a core that holds the transfer in its queue.
    transfer->SetAbortHandler([weak = std::weak_ptr<Core>(core)] {
      if (auto c = weak.lock()) c->Wake();
    });
    std::lock_guard<std::mutex> g(core->mutex);
    // Checking and queueing under one lock leaves no gap: a transfer is either refused here or
    // found by Run or by Shutdown's last sweep.
    if (!core->stopping) {
      core->pending.push_back(std::move(transfer));
      transfer = nullptr;
    }
  }
  // Still set when nobody took the transfer; it is finished here, after the core's lock was let
  // go.
  if (transfer) {
    transfer->Finish({"web transport shut down: " + transfer->Url(), 0, {}, {}});
    return;
  }
  core->Wake();
}

// May be called again, as the destructor does: the thread is then no longer joinable and the queue
// is empty.
void CurlTransport::Shutdown() {
  std::shared_ptr<Core> core;
  {
    std::lock_guard<std::mutex> g(startMutex_);
    // Set under the lock that Started takes, so no thread can be started after this point.
    shutDown_ = true;
    core = core_;
  }
  if (!core) return;  // never started: nothing runs
  {
    std::lock_guard<std::mutex> g(core->mutex);
    core->stopping = true;
  }
  core->Wake();
  if (thread_.joinable()) thread_.join();
  running_.store(false, std::memory_order_release);
  // Transfers handed over after the thread's last look.
  std::vector<std::shared_ptr<WebTransfer>> late;
  {
    std::lock_guard<std::mutex> g(core->mutex);
    late.swap(core->pending);
  }
  for (auto& transfer : late) transfer->Finish({"web transport shut down: " + transfer->Url(), 0, {}, {}});
}

const CurlOptions& CurlTransport::Options() const { return options_; }

size_t CurlTransport::ActiveTransfers() const {
  std::lock_guard<std::mutex> g(startMutex_);
  return core_ ? core_->active.load(std::memory_order_acquire) : 0;
}

std::shared_ptr<CurlTransport> InstallCurlTransport(const CurlOptions& options) {
  auto transport = std::make_shared<CurlTransport>(options);
  WebRequestSystem& system = WebRequestSystem::Current();
  system.SetTransport("http", transport);
  system.SetTransport("https", transport);
  return transport;
}

CurlOptions InstalledCurlOptions() {
  // Gives default options when the http transport is missing or of another type, since the cast
  // then yields null.
  const auto* curl = dynamic_cast<const CurlTransport*>(WebRequestSystem::Current().Transport("http").get());
  return curl ? curl->Options() : CurlOptions{};
}

}  // namespace engine::web
