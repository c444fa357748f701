/*
 * Routes plugin class lookups to one process-wide backend that can be swapped at run time, and
 * renders calls as text with Java type names. FindClass asks whichever backend SetBackend
 * installed last and throws PluginError when there is none. DescribeCall builds its text by
 * running DescribeArg over the arguments in order.
 */
#include "engine/plugin/PluginChannel.h"

#include <charconv>
#include <mutex>

namespace engine::plugin {

namespace {

std::mutex g_backendMutex;
std::shared_ptr<PluginBackend> g_backend;

}  // namespace

std::string DescribeArg(const PluginArg& arg) {
  struct Describe {
    std::string operator()(const std::string& text) const { return "String \"" + text + "\""; }
    std::string operator()(int32_t value) const { return "int " + std::to_string(value); }
    std::string operator()(int64_t value) const { return "long " + std::to_string(value); }
    std::string operator()(float value) const {
      char buffer[32];
      // to_chars writes the shortest digits that read back as the same float: 0.75f gives "0.75",
      // while 2.0f gives a bare "2".
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      std::string text(buffer, end);
      // Java writes whole floats with a fraction ("2.0").
      if (text.find_first_of(".en") == std::string::npos) text += ".0";
      return "float " + text;
    }
    std::string operator()(bool value) const { return std::string("boolean ") + (value ? "true" : "false"); }
  };
  return std::visit(Describe{}, arg);
}

std::string DescribeCall(const std::string& className, const std::string& method, const PluginArgs& args) {
  std::string out = className + "." + method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += DescribeArg(args[i]);
  }
  return out + ")";
}

void Plugin::SetBackend(std::shared_ptr<PluginBackend> backend) {
  std::lock_guard<std::mutex> lock(g_backendMutex);
  g_backend = std::move(backend);
}

std::shared_ptr<PluginBackend> Plugin::Backend() {
  std::lock_guard<std::mutex> lock(g_backendMutex);
  return g_backend;
}

std::unique_ptr<PluginClass> Plugin::FindClass(const std::string& className) {
  // This copy keeps the backend alive through the lookup even if another thread calls SetBackend
  // meanwhile, and the mutex is already released when the backend runs.
  const std::shared_ptr<PluginBackend> backend = Backend();
  if (!backend) throw PluginError("no platform plugin in this run: class " + className + " is unavailable");
  return backend->FindClass(className);
}

}  // namespace engine::plugin
