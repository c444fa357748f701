/*
 * Ties each entry method the host calls to its name, parameter count and expected signature, and
 * supplies an entry object whose every call throws. The enum value is the key throughout: a phase
 * number is turned into one, which then indexes the table for the error text. The table is
 * constant, and the failing entry holds just the type name it reports.
 */
#include "host/LayerDomain.h"

#include <utility>

#include "engine/script/ScriptError.h"

namespace Tavrel {

namespace {

// Rows follow the order of LayerEntryMethod, whose value is the index; changing one without the
// other would put wrong names into errors.
constexpr LayerEntryMethodInfo kEntryMethods[] = {
    {"Start", 0, "void Start()"},
    {"OnApplicationPause", 1, "void OnApplicationPause(bool paused)"},
    {"UpdateA", 1, "void UpdateA(float deltaTime)"},
    {"UpdateB", 1, "void UpdateB(float deltaTime)"},
    {"UpdateC", 1, "void UpdateC(float deltaTime)"},
    {"FixUpdateA", 0, "void FixUpdateA()"},
    {"FixUpdateB", 0, "void FixUpdateB()"},
    {"FixUpdateC", 0, "void FixUpdateC()"},
    {"OnApplicationQuit", 0, "void OnApplicationQuit()"},
    {"Destroy", 0, "void Destroy()"},
    {"HandleCMD", 1, "void HandleCMD(string cmd)"},
    {"ToAxisData", 7, "void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ)"},
};

class MissingEntry final : public LayerEntry {
 public:
  explicit MissingEntry(std::string entryType) : type_(std::move(entryType)) {}
  void Start() override { Fail(LayerEntryMethod::Start); }
  void OnApplicationPause(bool) override { Fail(LayerEntryMethod::OnApplicationPause); }
  void Update(int phase, float) override { Fail(PhaseMethod(phase, false)); }
  void FixUpdate(int phase) override { Fail(PhaseMethod(phase, true)); }
  void OnApplicationQuit() override { Fail(LayerEntryMethod::OnApplicationQuit); }
  void Destroy() override { Fail(LayerEntryMethod::Destroy); }
  void HandleCMD(const std::string&) override { Fail(LayerEntryMethod::HandleCMD); }
  void ToAxisData(int64_t, float, float, float, float, float, float) override { Fail(LayerEntryMethod::ToAxisData); }

 private:
  [[noreturn]] void Fail(LayerEntryMethod method) const {
    // For a type T, HandleCMD gives "script method T.HandleCMD(1) does not exist".
    const LayerEntryMethodInfo& m = EntryMethodInfo(method);
    throw engine::ScriptError("script method " + type_ + "." + m.name + "(" + std::to_string(m.paramCount) + ") does not exist");
  }
  std::string type_;
};

}  // namespace

const LayerEntryMethodInfo& EntryMethodInfo(LayerEntryMethod method) { return kEntryMethods[static_cast<int>(method)]; }

LayerEntryMethod PhaseMethod(int phase, bool fixed) {
  // Relies on A, B and C being adjacent in the enum: phase 2 with `fixed` is 5 + 2 = 7,
  // FixUpdateC. The phase is not checked, so callers must keep it within 0 to 2.
  return static_cast<LayerEntryMethod>(static_cast<int>(fixed ? LayerEntryMethod::FixUpdateA : LayerEntryMethod::UpdateA) + phase);
}

std::unique_ptr<LayerEntry> LayerEntry::Missing(std::string entryType) { return std::make_unique<MissingEntry>(std::move(entryType)); }

}  // namespace Tavrel
