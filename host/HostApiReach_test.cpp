// The host interface as the game layer reaches it: the Reach layer touches every member of
// docs/host-api-members.tsv with its kind from its Start, logging one line a row. A member of
// the table that the layer does not reach with its exact class, member and kind, any row that
// fails (its exception is shown), a row claiming a kind the table says the engine does not
// carry, a reached row the table does not mark reached, and an internal call of HostApi.dll
// without a native table entry fail here.
// The cases run under the JIT and again in the interpreter (host/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include "HotFixTestSupport.h"
#include "InternalCalls.h"
#include "TestSupport.h"
#include "device/HandleSDK.h"
#include "engine/plugin/RecordingBackend.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptDomain.h"

using namespace tavrel::hosttest;
using tavrel::test::LogRecorder;

namespace {

const char* kTable = TAVREL_SOURCE_DIR "/docs/host-api-members.tsv";
const char* kNotCarried = "no such kind in the engine";

struct TableRow {
  std::string cls, member, kind, reached, csharp, native;
  int line = 0;
  // How the Reach layer names the row: "reach CLASS MEMBER KIND: ".
  std::string Prefix() const { return "reach " + cls + " " + member + " " + kind + ": "; }
  std::string Name() const { return cls + " " + member + " (" + kind + ")"; }
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// The rows of the member table; a malformed line fails the test that reads it.
std::vector<TableRow> ReadTable() {
  std::ifstream in(kTable);
  EXPECT_TRUE(in) << "cannot read " << kTable;
  std::vector<TableRow> rows;
  std::string line;
  int number = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      EXPECT_EQ(line, "class\tmember\tkind\treached\tcsharp\tnative") << kTable << ":" << number;
      header = true;
      continue;
    }
    const auto f = SplitTabs(line);
    if (f.size() != 6) {
      ADD_FAILURE() << kTable << ":" << number << ": " << f.size() << " columns, not 6: " << line;
      continue;
    }
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], number});
  }
  EXPECT_FALSE(rows.empty()) << kTable << " has no rows";
  return rows;
}

// The "reach ..." lines of one run and the row count the layer logged last.
struct ReachRun {
  std::vector<std::string> lines;
  int doneRows = -1;
};

// The result part of a line, after the row's prefix: "ok" or "failed: TYPE: MESSAGE".
bool IsOk(const std::string& result) { return result == "ok"; }
bool IsFailed(const std::string& result) { return result.rfind("failed: ", 0) == 0; }

// The result of a line whose row the table does not list (its kind unknown here).
std::string ResultOf(const std::string& line) {
  if (line.size() >= 4 && line.compare(line.size() - 4, 4, ": ok") == 0) return "ok";
  const size_t failed = line.find(": failed: ");
  return failed == std::string::npos ? std::string() : line.substr(failed + 2);
}

const char* Execution() {
  const char* e = std::getenv("TAVREL_SCRIPT_EXECUTION");
  return e && *e ? e : "jit";
}

// Boots the host controller with the published Reach layer and runs its Start. The scene has
// the bridge to the platform plugin, as the main scene does, its band class made; the plugin
// is a recording fake.
class HostApiReach : public testing::Test {
 protected:
  ~HostApiReach() override { engine::plugin::Plugin::SetBackend(nullptr); }
  ReachRun BootReach() {
    HostWorld::PlaceLayer("Reach", world_.PackageFolder());
    engine::plugin::Plugin::SetBackend(std::make_shared<engine::plugin::RecordingBackend>());
    world_.Boot();
    engine::GameObject::Create(Common::HandleSDK::kReceiverName)->AddComponent<Common::HandleSDK>()->InitQuendaSDK("");
    world_.ContentIsCurrent();
    EXPECT_TRUE(world_.StepUntilStarted()) << "the Reach layer did not start";
    ReachRun run;
    for (const auto& entry : log_.Entries()) {
      const std::string& m = entry.message;
      if (m.rfind("reach done: ", 0) == 0) {
        run.doneRows = std::atoi(m.c_str() + 12);
      } else if (m.rfind("reach ", 0) == 0) {
        run.lines.push_back(m);
      }
    }
    return run;
  }

  LogRecorder log_;
  HostWorld world_;
};

TEST_F(HostApiReach, EveryMemberOfTheTableIsReachedWithItsKindAndNoRowFails) {
  const std::vector<TableRow> table = ReadTable();
  const ReachRun run = BootReach();
  ASSERT_GE(run.doneRows, 0) << "the Reach layer did not finish (no \"reach done\" line)";
  EXPECT_EQ(run.doneRows, static_cast<int>(run.lines.size())) << "every row logs one line";

  // Each line belongs to the table row whose class, member and kind it names exactly; the
  // longest prefix wins, so a kind that extends another's text is not taken for it.
  std::map<int, std::vector<std::string>> results;  // table index -> results
  std::vector<std::string> outside;                 // rows of members the table does not list
  for (const std::string& line : run.lines) {
    int best = -1;
    for (size_t i = 0; i < table.size(); ++i) {
      const std::string prefix = table[i].Prefix();
      if (line.rfind(prefix, 0) == 0 && (best < 0 || prefix.size() > table[size_t(best)].Prefix().size())) best = int(i);
    }
    const std::string result = best < 0 ? ResultOf(line) : line.substr(table[size_t(best)].Prefix().size());
    EXPECT_TRUE(IsOk(result) || IsFailed(result)) << "a line neither ok nor failed: " << line;
    EXPECT_FALSE(IsFailed(result)) << "[" << Execution() << "] " << line;
    if (best < 0) {
      outside.push_back(line);
    } else {
      results[best].push_back(result);
    }
  }

  for (size_t i = 0; i < table.size(); ++i) {
    const TableRow& row = table[i];
    const auto found = results.find(int(i));
    const bool reported = found != results.end();
    bool ok = reported;
    if (reported)
      for (const std::string& r : found->second) ok = ok && IsOk(r);
    if (row.native == kNotCarried) {
      EXPECT_FALSE(reported) << row.Name() << ": the table says the engine carries no such kind (line " << row.line
                             << "); a row for it would reach something else";
      continue;
    }
    EXPECT_TRUE(ok) << "[" << Execution() << "] " << row.Name() << " (" << kTable << ":" << row.line << ") is not reached: the Reach layer "
                    << (reported ? "failed on it" : "has no row for it");
    if (!ok) continue;
    EXPECT_EQ(row.reached, "yes") << row.Name() << " is reached with its kind; mark it so (" << kTable << ":" << row.line << ")";
    if (row.csharp != "-") {
      EXPECT_TRUE(std::filesystem::exists(std::string(TAVREL_SOURCE_DIR) + "/script/HostApi/" + row.csharp))
          << row.Name() << ": its C# file script/HostApi/" << row.csharp << " does not exist";
    }
  }

  // Rows beyond the table (platform members, the runtimes' containers) must be ok too, above.
  if (!outside.empty()) {
    std::ostringstream note;
    note << "[" << Execution() << "] rows of members the table does not list:";
    for (const std::string& n : outside) note << "\n  " << n;
    std::cout << note.str() << "\n";
  }
}

// Every internal call HostApi.dll declares resolves to its entry of the native member table,
// the host's sections among them, and every entry has its declaration.
TEST_F(HostApiReach, EveryInternalCallOfTheHostApiHasItsTableEntryAfterTheHostRegisteredItsSections) {
  BootReach();
  engine::ScriptDomain* domain = HotFixMgrTestAccess::Domain(*world_.Host());
  ASSERT_NE(domain, nullptr);
  const engine::ScriptClass anchor = domain->FindClass("Engine.Debug");
  ASSERT_TRUE(anchor.Raw());
  MonoImage* image = mono_class_get_image(anchor.Raw());

  std::map<std::string, const void*> table;
  for (const engine::NativeMember& m : engine::NativeMembers::All())
    EXPECT_TRUE(table.emplace(m.InternalCallName(), m.function).second) << "twice in the table: " << m.InternalCallName();

  std::set<std::string> declared;
  for (const auto& [name, method] : tavrel::test::DeclaredInternalCalls(image)) {
    declared.insert(name);
    const auto entry = table.find(name);
    if (entry == table.end()) {
      ADD_FAILURE() << name << " is declared in HostApi.dll but has no native table entry";
      continue;
    }
    EXPECT_EQ(mono_lookup_internal_call(method), entry->second) << name << " resolves to another function than its entry's";
  }
  for (const auto& [name, fn] : table) EXPECT_TRUE(declared.count(name)) << name << " has no managed declaration in HostApi.dll";
}

}  // namespace
