// The plugin backend for unit tests: records every call in order (DescribeCall's text), and
// can be told that a class is missing, that a method fails, what a method returns, and how
// to answer a call (OnCall, for example by posting a plugin message).
//
//   auto fake = std::make_shared<RecordingBackend>();
//   Plugin::SetBackend(fake);
//   ... code under test ...
//   EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"com.x.C.init(String \"HandleSDK\")"}));
//
// Thread rules: any thread; OnCall runs on the calling thread, outside the lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/plugin/PluginChannel.h"

namespace engine::plugin {

class RecordingBackend : public PluginBackend, public std::enable_shared_from_this<RecordingBackend> {
 public:
  struct Call {
    std::string className;
    std::string method;
    PluginArgs args;
  };

  std::unique_ptr<PluginClass> FindClass(const std::string& className) override;

  // Each call as DescribeCall writes it; constructions as "new com.x.C()".
  std::vector<std::string> Calls() const;
  std::vector<Call> RawCalls() const;
  void ClearCalls();

  void SetMissing(const std::string& className);
  // Every call of `method` of `className` throws PluginError with `message`.
  void SetFailing(const std::string& className, const std::string& method, const std::string& message);
  void SetLongResult(const std::string& className, const std::string& method, int64_t value);
  void SetTextResult(const std::string& className, const std::string& method, std::optional<std::string> value);
  void OnCall(std::function<void(const Call&)> answer);

 private:
  class FakeClass;
  // Records the call; throws when it is set to fail.
  void Record(Call call);

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::set<std::string> missing_;
  std::map<std::string, std::string> failing_;
  std::map<std::string, int64_t> longResults_;
  std::map<std::string, std::optional<std::string>> textResults_;
  std::function<void(const Call&)> answer_;
};

}  // namespace engine::plugin
