// Script domains: loading layers from memory, the entry type and its methods, failures with
// their managed file and line, reloading in a new domain, and the objects native code holds.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRuntime.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class ScriptDomainTest : public ScriptTest {};

struct EntryMethod {
  const char* name;
  int params;
};

// The twelve methods the host resolves on the entry type.
constexpr EntryMethod kEntryMethods[] = {
    {"Start", 0},      {"OnApplicationPause", 1}, {"UpdateA", 1},    {"UpdateB", 1},
    {"UpdateC", 1},    {"FixUpdateA", 0},         {"FixUpdateB", 0}, {"FixUpdateC", 0},
    {"Destroy", 0},    {"OnApplicationQuit", 0},  {"HandleCMD", 1},  {"ToAxisData", 7},
};

TEST_F(ScriptDomainTest, SampleLayerOffersTheEntryTypeWithTwelveMethods) {
  ScriptDomain domain("layer");
  LoadLayer(domain, "SampleGame/HotFixDomain.dll");
  const ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry.IsScripted());
  for (const EntryMethod& m : kEntryMethods) EXPECT_TRUE(entry.FindMethod(m.name, m.params)) << m.name;
  // A type that does not exist gives an empty class and no exception.
  EXPECT_FALSE(domain.FindClass("HotFixDomain.Missing"));
  // Engine.Vector3 comes from the host API assembly, and IsScripted is true for classes of layer
  // assemblies alone.
  EXPECT_FALSE(domain.FindClass("Engine.Vector3").IsScripted());
}

// The sample game itself needs the host's sections, so the host's tests walk its preloads;
// here a layer with the same preload steps that needs only the engine's members.
TEST_F(ScriptDomainTest, ALayerPreloadsOneStepPerFrameThenClosesTheUpdateScreen) {
  std::vector<std::string> files;
  std::vector<int> reported;
  int closed = 0;
  // The hooks capture the locals above by reference, so they are valid only while this test body
  // runs.
  ScriptHost::Hooks().addPreLoadFile = [&](const std::string& f) { files.push_back(f); };
  ScriptHost::Hooks().preLoadP = [&](int32_t n) { reported.push_back(n); };
  ScriptHost::Hooks().handleAc = [&] { ++closed; };

  const LoadedLayer game("TestLayers/Preloader.dll");
  game.Call("Start");
  // Start names all six files at once; the steps themselves are spread over the frames that
  // follow.
  EXPECT_EQ(files.size(), 6u);
  EXPECT_EQ(files.front(), "Preload/1");

  // Each frame reports the running count: after the third, `reported` holds 1, 2 and 3, and the
  // screen is still open.
  for (int frame = 1; frame <= 6; ++frame) {
    game.Call("UpdateA", 0.016f);
    ASSERT_EQ(reported.size(), size_t(frame));
    EXPECT_EQ(reported.back(), frame);
    EXPECT_EQ(closed, 0);
  }
  game.Call("UpdateA", 0.016f);
  // A further frame shows that the close is not repeated and that no seventh step is reported.
  game.Call("UpdateA", 0.016f);
  EXPECT_EQ(closed, 1);  // once, in the frame after the last step
  EXPECT_EQ(reported.size(), 6u);
}

TEST_F(ScriptDomainTest, FailureInStartCarriesTypeMessageAndEveryFrameWithFileAndLine) {
  const LoadedLayer game("TestLayers/ThrowsInStart.dll");
  // Line numbers are looked up by marker text, so edits to the script that move the line do not
  // break the test.
  const int throwLine = LineOf(ScriptSourcePath("TestLayers/ThrowsInStart.cs"), "the failing line");
  const int callLine = LineOf(ScriptSourcePath("TestLayers/ThrowsInStart.cs"), "OpenSaveData();");
  // Without the marker, the checks below would search for a meaningless line number.
  ASSERT_GT(throwLine, 0);
  try {
    game.Call("Start");
    // FAIL records the failure and returns from the test, so a Start that succeeds does not run on
    // to the end unnoticed.
    FAIL() << "Start did not fail";
  } catch (const ScriptError& e) {
    EXPECT_TRUE(e.IsManaged());
    EXPECT_EQ(e.ManagedType(), "System.InvalidOperationException");
    EXPECT_EQ(e.ManagedMessage(), "save data is damaged");
    const std::string what = e.what();
    EXPECT_NE(what.find("System.InvalidOperationException: save data is damaged"), std::string::npos) << what;
    // Both frames, the inner one first, each with its line.
    const size_t inner = what.find("HFHotFixMgr.OpenSaveData () [");
    const size_t outer = what.find("HFHotFixMgr.Start () [");
    ASSERT_NE(inner, std::string::npos) << what;
    ASSERT_NE(outer, std::string::npos) << what;
    EXPECT_LT(inner, outer);
    EXPECT_NE(what.find("ThrowsInStart.cs:" + std::to_string(throwLine)), std::string::npos) << what;
    EXPECT_NE(what.find("ThrowsInStart.cs:" + std::to_string(callLine)), std::string::npos) << what;
    // The location must also be in the separate stack trace, which LogScriptFailure passes to the
    // log on its own.
    EXPECT_NE(e.ManagedStackTrace().find("ThrowsInStart.cs:" + std::to_string(throwLine)), std::string::npos);
  }
}

// A behaviour that calls into the layer from its frame hook, as the host's relays do.
struct Relay : Behaviour {
  ScriptMethod method;
  ScriptObject target;
  // Lets the exception escape on purpose: what the engine does with a throwing hook is what the
  // test observes.
  void Update() override { method.Call(target); }
};

TEST_F(ScriptDomainTest, FailureInAFrameHookReachesTheEngineLogWithTheManagedLine) {
  ScriptDomain domain("layer");  // outlives the engine, whose relay holds an object of it
  EngineHarness harness;
  LogRecorder log;
  LoadLayer(domain, "TestLayers/ThrowsInStart.dll");
  const ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  Relay* relay = GameObject::Create("HotFixMgr")->AddComponent<Relay>();
  // Target and method are both set before the first frame, because a default-made method has
  // nothing to call.
  relay->target = entry.New();
  relay->method = entry.FindMethod("Start", 0);
  harness.StepFrames(2, 0.02);
  const int line = LineOf(ScriptSourcePath("TestLayers/ThrowsInStart.cs"), "the failing line");
  const std::string at = "ThrowsInStart.cs:" + std::to_string(line);
  EXPECT_EQ(log.Count(LogType::Error, "\"HotFixMgr\""), 2);  // every frame, and the next goes on
  EXPECT_EQ(log.Count(LogType::Error, at), 2);
}

TEST_F(ScriptDomainTest, MissingEntryMethodsAreEmptyAndFailClearlyWhenCalled) {
  ScriptDomain domain("layer");
  LoadLayer(domain, "TestLayers/MissingMethods.dll");
  const ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  std::vector<std::string> found;
  for (const EntryMethod& m : kEntryMethods)
    if (entry.FindMethod(m.name, m.params)) found.push_back(m.name);
  // The names come out in the order of kEntryMethods, so "Start" precedes "UpdateA".
  EXPECT_EQ(found, (std::vector<std::string>{"Start", "UpdateA"}));

  const ScriptObject game = entry.New();
  // The result is empty but remembers the class, name and parameter count asked for, which the
  // error text below needs.
  const ScriptMethod toAxis = entry.FindMethod("ToAxisData", 7);
  try {
    // One long and six floats make up the seven parameters, so existence is the one thing wrong
    // with this call.
    toAxis.Call(game, int64_t{1}, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    FAIL() << "a missing method was called";
  } catch (const ScriptError& e) {
    // The error is raised by native code before any managed code runs, so it carries no managed
    // type.
    EXPECT_FALSE(e.IsManaged());
    EXPECT_STREQ(e.what(), "script method HotFixDomain.HFHotFixMgr.ToAxisData(7) does not exist");
  }
  // The methods that do exist still work.
  entry.FindMethod("UpdateA", 1).Call(game, 0.02f);
  // Reading the field back shows that the call reached this very object, and exactly once.
  EXPECT_EQ(game.Field<int32_t>("Updates"), 1);
}

TEST_F(ScriptDomainTest, TypesThatCannotBeInstantiatedFailWithTheirName) {
  ScriptDomain domain("layer");
  LoadLayer(domain, "TestLayers/MissingMethods.dll");
  // The inner catch checks the text and rethrows, so the outer macro still fails the test if
  // nothing was thrown at all.
  EXPECT_THROW(
      {
        try {
          domain.FindClass("HotFixDomain.NeedsArguments").New();
        } catch (const ScriptError& e) {
          EXPECT_STREQ(e.what(), "script type HotFixDomain.NeedsArguments has no parameterless constructor");
          throw;
        }
      },
      ScriptError);
  EXPECT_THROW(domain.FindClass("HotFixDomain.Abstract").New(), ScriptError);
  // A default-made class stands for no type, and creating an object of it must throw as well.
  EXPECT_THROW(ScriptClass().New(), ScriptError);
}

TEST_F(ScriptDomainTest, DamagedAssemblyFailsToLoadAndTheDomainStaysUsable) {
  LogRecorder log;
  ScriptDomain domain("layer");
  LoadHostApi(domain);
  std::vector<uint8_t> layer = ReadBytes(ScriptBuildPath("TestLayers/MissingMethods.dll"));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The empty case is refused by LoadAssembly itself, while the 200 bytes get as far as the
  // runtime's image reader.
  std::vector<Case> cases = {{"empty", {}}, {"cut short", std::vector<uint8_t>(layer.begin(), layer.begin() + 200)}};
  std::vector<uint8_t> scrambled = layer;
  // XOR with a nonzero value changes every byte it touches: the "M" (0x4d) that an assembly starts
  // with becomes 0x17.
  for (size_t i = 0; i < 400 && i < scrambled.size(); ++i) scrambled[i] ^= 0x5a;  // a head not restored
  cases.push_back({"scrambled head", scrambled});
  for (const Case& c : cases) {
    try {
      // Every case uses the file name of the good load further down, so a failed attempt must
      // leave nothing behind that blocks it.
      domain.LoadAssembly("HotFixDomain.dll", c.bytes);
      // ADD_FAILURE lets the loop go on to the other cases, where FAIL would leave the test.
      ADD_FAILURE() << c.what << " loaded";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("assembly \"HotFixDomain.dll\" could not be loaded"), std::string::npos) << c.what;
    }
  }
  // A failed load adds no assembly to the domain, so the entry type is still unknown here.
  EXPECT_FALSE(domain.FindClass("HotFixDomain.HFHotFixMgr"));
  domain.LoadAssembly("HotFixDomain.dll", layer);
  EXPECT_TRUE(domain.FindClass("HotFixDomain.HFHotFixMgr"));
}

TEST_F(ScriptDomainTest, UnusableSymbolsWarnAndTheAssemblyLoadsWithout) {
  LogRecorder log;
  ScriptDomain domain("layer");
  LoadHostApi(domain);
  // Symbols of another assembly do not match this one.
  domain.LoadAssembly("HotFixDomain.dll", ReadBytes(ScriptBuildPath("TestLayers/ThrowsInStart.dll")),
                      ReadBytes(ScriptBuildPath("TestLayers/MissingMethods.dll.mdb")));
  // The mismatch is a warning and not an error: the load goes through and the layer runs.
  EXPECT_EQ(log.Count(LogType::Warning, "debug symbols of assembly \"HotFixDomain.dll\" are not usable"), 1);
  const ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  try {
    entry.FindMethod("Start", 0).Call(entry.New());
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedMessage(), "save data is damaged");
    // The message survives without symbols; the source file and line are what is lost.
    EXPECT_EQ(std::string(e.what()).find("ThrowsInStart.cs:"), std::string::npos);
  }
}

TEST_F(ScriptDomainTest, ReloadingUnderTheSameNameRunsTheNewLayerAndLeavesNoHandles) {
  // This count is not tied to one domain, so the test compares it with its value at the start.
  const int before = ScriptObject::LiveCount();
  {
    ScriptDomain first("layer");
    LoadLayer(first, "TestLayers/MissingMethods.dll");
    const ScriptClass entry = first.FindClass("HotFixDomain.HFHotFixMgr");
    ScriptObject game = entry.New();
    entry.FindMethod("UpdateA", 1).Call(game, 0.02f);
    // One object is held, by `game`; the class and the methods taken from it do not count.
    EXPECT_EQ(first.LiveObjects(), 1);
    game.Reset();
    EXPECT_EQ(first.LiveObjects(), 0);
    first.Unload();
    EXPECT_FALSE(first.IsLoaded());
    // A class handle reads as empty after the unload, just as objects do.
    EXPECT_FALSE(entry);
  }
  for (int round = 0; round < 3; ++round) {
    ScriptDomain next("layer");
    // Another layer under the same file name: its own types, not a cached image of the first.
    LoadLayer(next, round % 2 ? "TestLayers/MissingMethods.dll" : "TestLayers/HasRoutine.dll");
    const ScriptClass entry = next.FindClass("HotFixDomain.HFHotFixMgr");
    ASSERT_TRUE(entry);
    // ThreeFrames exists in HasRoutine alone, so it is found in rounds 0 and 2 and shows which
    // layer really runs.
    EXPECT_EQ(static_cast<bool>(entry.FindMethod("ThreeFrames", 0)), round % 2 == 0) << round;
    ScriptObject game = entry.New();
    ScriptObject copy = game;
    // A copy is a holder of its own. Both are destroyed before `next`, being declared after it, so
    // this unload finds none.
    EXPECT_EQ(next.LiveObjects(), 2);
  }
  EXPECT_EQ(ScriptObject::LiveCount(), before);
}

TEST_F(ScriptDomainTest, ObjectsHeldAcrossAnUnloadReadAsEmpty) {
  LogRecorder log;
  // Kept on the heap so that the domain can go while `game` and `start` are still in scope.
  auto domain = std::make_unique<ScriptDomain>("layer");
  LoadLayer(*domain, "SampleGame/HotFixDomain.dll");
  const ScriptClass entry = domain->FindClass("HotFixDomain.HFHotFixMgr");
  ScriptObject game = entry.New();
  const ScriptMethod start = entry.FindMethod("Start", 0);
  // Taken while `game` holds its object, so the unload must lower it by exactly one.
  const int before = ScriptObject::LiveCount();
  domain.reset();  // unloads
  EXPECT_EQ(log.Count(LogType::Warning, "still held 1 of its objects"), 1);
  EXPECT_FALSE(game);
  EXPECT_EQ(ScriptObject::LiveCount(), before - 1);
  try {
    // The method shares the domain's state, which is why the error can still name the domain.
    start.Call(game);
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("called after its script domain \"layer\" was unloaded"), std::string::npos);
  }
}

TEST_F(ScriptDomainTest, RuntimeStartsOnceWithOneExecution) {
  ScriptRuntime& runtime = StartScriptRuntime();
  // Starting again with the same options hands back the running instance.
  EXPECT_EQ(&ScriptRuntime::Start(runtime.Options()), &runtime);
  ScriptRuntimeOptions other = runtime.Options();
  // Picks whichever execution is not in use, so the options conflict on every platform.
  other.execution = runtime.Execution() == ScriptExecution::Jit ? ScriptExecution::Interpreter : ScriptExecution::Jit;
  EXPECT_THROW(ScriptRuntime::Start(other), ScriptError);
  EXPECT_EQ(ScriptRuntime::ExecutionForPlatform(2), ScriptExecution::Interpreter);
  EXPECT_EQ(ScriptRuntime::ExecutionForPlatform(1), ScriptExecution::Jit);
  EXPECT_EQ(ScriptRuntime::ExecutionForPlatform(0), ScriptExecution::Jit);
}

}  // namespace
