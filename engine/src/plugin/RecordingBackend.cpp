/*
 * Stands in for a platform plugin: it notes every call and answers with results set beforehand.
 * FindClass hands out FakeClass objects whose calls all pass through Record, which stores the
 * call, throws if it was set to fail, and then runs the OnCall hook. Results, failures and calls
 * share one mutex, and the settings are keyed by "class.method".
 */
#include "engine/plugin/RecordingBackend.h"

namespace engine::plugin {

// Shares ownership of the backend, so a class object stays usable after its finder has let the
// backend go.
class RecordingBackend::FakeClass : public PluginClass {
 public:
  FakeClass(std::shared_ptr<RecordingBackend> backend, std::string name) : backend_(std::move(backend)), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  void CallStatic(const std::string& method, const PluginArgs& args) override { backend_->Record({name_, method, args}); }
  int64_t CallStaticLong(const std::string& method, const PluginArgs& args) override {
    backend_->Record({name_, method, args});
    // Locked only after Record has returned, because Record takes the same non-recursive mutex.
    // Reading the result afterwards also lets the OnCall hook set the answer to the very call it
    // is handling.
    std::lock_guard<std::mutex> lock(backend_->mutex_);
    const auto it = backend_->longResults_.find(name_ + "." + method);
    return it == backend_->longResults_.end() ? 0 : it->second;
  }
  std::optional<std::string> CallStaticText(const std::string& method, const PluginArgs& args) override {
    backend_->Record({name_, method, args});
    std::lock_guard<std::mutex> lock(backend_->mutex_);
    const auto it = backend_->textResults_.find(name_ + "." + method);
    // A method with no result set gives null, just like one set to null explicitly.
    return it == backend_->textResults_.end() ? std::optional<std::string>() : it->second;
  }
  void NewInstance() override { backend_->Record({name_, "<init>", {}}); }

 private:
  std::shared_ptr<RecordingBackend> backend_;
  std::string name_;
};

std::unique_ptr<PluginClass> RecordingBackend::FindClass(const std::string& className) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missing_.count(className)) throw PluginError("plugin class " + className + " not found");
  }
  // shared_from_this needs the backend to be owned by a shared_ptr already; otherwise it throws
  // std::bad_weak_ptr.
  return std::make_unique<FakeClass>(shared_from_this(), className);
}

void RecordingBackend::Record(Call call) {
  std::function<void(const Call&)> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the failure check, so a call that throws still appears in Calls.
    calls_.push_back(call);
    const auto failing = failing_.find(call.className + "." + call.method);
    if (failing != failing_.end()) throw PluginError(DescribeCall(call.className, call.method, call.args) + " failed: " + failing->second);
    answer = answer_;
  }
  // Runs on a copy with the mutex released, so the hook may call back into this backend without
  // deadlock.
  if (answer) answer(call);
}

std::vector<std::string> RecordingBackend::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  // Constructor calls are stored under the method "<init>" and shown as "new a.B()".
  for (const Call& c : calls_) out.push_back(c.method == "<init>" ? "new " + c.className + "()" : DescribeCall(c.className, c.method, c.args));
  return out;
}

std::vector<RecordingBackend::Call> RecordingBackend::RawCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void RecordingBackend::ClearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Forgets only the calls; results, failures, missing classes and the hook stay set.
  calls_.clear();
}

void RecordingBackend::SetMissing(const std::string& className) {
  std::lock_guard<std::mutex> lock(mutex_);
  missing_.insert(className);
}

void RecordingBackend::SetFailing(const std::string& className, const std::string& method, const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The method "<init>" makes NewInstance fail.
  failing_[className + "." + method] = message;
}

void RecordingBackend::SetLongResult(const std::string& className, const std::string& method, int64_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  longResults_[className + "." + method] = value;
}

void RecordingBackend::SetTextResult(const std::string& className, const std::string& method, std::optional<std::string> value) {
  std::lock_guard<std::mutex> lock(mutex_);
  textResults_[className + "." + method] = std::move(value);
}

void RecordingBackend::OnCall(std::function<void(const Call&)> answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = std::move(answer);
}

}  // namespace engine::plugin
