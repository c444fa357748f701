// Calls through method thunks: every argument and result type, the signature check, virtual
// methods, the general invoke, fields, and delegates kept by native code.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "engine/script/ScriptDelegate.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRuntime.h"

using namespace engine;
using namespace tavrel::test;

namespace {

// Each test finds managed methods by name and parameter count in the probe layer, calls them from
// C++ and compares what comes back. SetUp loads that layer into a fresh domain and keeps its
// Probe.Calls class, which supplies the static methods; the tests of instances and delegates look
// up their own classes. Bad calls must surface as ScriptError, and several tests then make a good
// call to show that a failure leaves the method usable. The class handle lives in the derived
// fixture, so it is destroyed before the domain that the base owns.
class ScriptMethodTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the next line
    // would use a domain that was not created.
    if (IsSkipped()) return;
    calls = domain->FindClass("Probe.Calls");
    // A fatal failure during SetUp keeps the test body from running with an empty class.
    ASSERT_TRUE(calls);
  }
  ScriptMethod Static(const char* name, int params) const { return calls.FindMethod(name, params); }
  ScriptClass calls;
};

TEST_F(ScriptMethodTest, EveryArgumentAndResultTypeCrossesTheThunk) {
  EXPECT_EQ(Static("Add", 2).CallStatic<int32_t>(40, 2), 42);
  // 2^40 needs more than 32 bits, so an argument or result cut to an int would not give 2^41.
  EXPECT_EQ(Static("Twice", 1).CallStatic<int64_t>(int64_t{1} << 40), int64_t{1} << 41);
  // The literal suffixes matter: 1.5f crosses as a float and 3.0 as a double, without conversion
  // between them.
  EXPECT_FLOAT_EQ(Static("Scale", 2).CallStatic<float>(1.5f, 3.0), 4.5f);
  EXPECT_FALSE(Static("Not", 1).CallStatic<bool>(true));
  EXPECT_TRUE(Static("Not", 1).CallStatic<bool>(false));
  EXPECT_EQ(Static("Greet", 1).CallStatic<std::string>("拳手"), "你好, 拳手");
  EXPECT_EQ(Static("Greet", 1).CallStatic<std::string>(std::string("a")), "你好, a");
  // The text has four characters in twelve UTF-8 bytes; the managed length counts characters after
  // conversion, so 4 is right and 12 would mean raw bytes.
  EXPECT_EQ(Static("Length", 1).CallStatic<int32_t>("五个字符"), 4);
  // The explicit length 5 carries the text past its NUL; built from the bare literal, the view
  // would end after "ab".
  EXPECT_EQ(Static("Length", 1).CallStatic<int32_t>(std::string_view("ab\0cd", 5)), 5);  // a NUL stays in the text
  EXPECT_EQ(Static("Seven", 0).CallStatic<int32_t>(), 7);
  // One 64-bit integer and six floats mix argument kinds in a long list: 1000 + 1 + 2 + 3 + 4 + 5
  // + 6 = 1021.
  EXPECT_EQ(Static("Sum7", 7).CallStatic<int32_t>(int64_t{1000}, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f), 1021);
  const ScriptObject text = domain->NewString("same");
  const ScriptObject back = Static("Same", 1).CallStatic<ScriptObject>(text);
  // Compares identity, not text. Both holders pin their object, so equal addresses mean the same
  // managed string came back.
  EXPECT_EQ(back.Raw(), text.Raw());
  EXPECT_FALSE(Static("Same", 1).CallStatic<ScriptObject>(ScriptObject()));
}

TEST_F(ScriptMethodTest, CallsWithTheWrongTypesFailWithBothSignaturesAndDoNotRun) {
  struct Case {
    const char* what;
    // Each call has its own template arguments; wrapping it in a function taking nothing lets all
    // of them share one table.
    std::function<void()> call;
  };
  const ScriptMethod add = Static("Add", 2);
  const ScriptMethod scale = Static("Scale", 2);
  const std::vector<Case> cases = {
      {"double for float", [&] { scale.CallStatic<float>(1.5, 3.0); }},
      {"too few arguments", [&] { add.CallStatic<int32_t>(1); }},
      {"wrong result", [&] { add.CallStatic<std::string>(1, 2); }},
      {"text for int", [&] { add.CallStatic<int32_t>("1", 2); }},
      {"static called on an object", [&] { add.Call<int32_t>(domain->NewString("x"), 1, 2); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const ScriptError& e) {
      // A failure that is not managed came from the native signature check, not from an exception
      // thrown by the script.
      EXPECT_FALSE(e.IsManaged()) << c.what;
      EXPECT_NE(std::string(e.what()).find("Probe.Calls."), std::string::npos) << c.what << ": " << e.what();
    }
  }
  try {
    scale.CallStatic<float>(1.5, 3.0);
  } catch (const ScriptError& e) {
    // The loop has already shown that this call throws; here the whole text is fixed, with the
    // managed types first and the C++ types of the call after them.
    EXPECT_STREQ(e.what(), "script method Probe.Calls.Scale(2) takes (System.Single, System.Double) -> System.Single, called with (double, double) -> float");
  }
  // After failed checks the right types still work, and alternate with a second valid form.
  EXPECT_EQ(add.CallStatic<int32_t>(2, 3), 5);
  EXPECT_EQ(Static("Greet", 1).CallStatic<std::string>(std::string_view("b")), "你好, b");
  EXPECT_EQ(Static("Greet", 1).CallStatic<std::string>("c"), "你好, c");
}

TEST_F(ScriptMethodTest, ManagedExceptionBecomesScriptErrorAndTheNextCallWorks) {
  try {
    Static("Fail", 1).CallStatic("bad input");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedType(), "System.ArgumentException");
    EXPECT_EQ(e.ManagedMessage(), "bad input");
    // The line number is looked up in the source, so edits above the throw do not break the test.
    // The marker must remain the first match in Probe.cs.
    const int line = LineOf(ScriptSourcePath("TestLayers/Probe.cs"), "throw new ArgumentException(message)");
    EXPECT_NE(std::string(e.what()).find("Probe.cs:" + std::to_string(line)), std::string::npos) << e.what();
  }
  EXPECT_EQ(Static("Seven", 0).CallStatic<int32_t>(), 7);
}

TEST_F(ScriptMethodTest, InstanceCallsFieldsAndVirtualOverrides) {
  const ScriptClass counterClass = domain->FindClass("Probe.Counter");
  const ScriptObject counter = counterClass.New();
  const ScriptMethod bump = counterClass.FindMethod("Bump", 1);
  bump.Call(counter, 3);
  bump.Call(counter, 4);
  // Count and Total add up the two calls, 3 + 4 = 7, in 32 and 64 bits, while Last holds only the
  // latest argument, 4.
  EXPECT_EQ(counter.Field<int32_t>("Count"), 7);
  EXPECT_EQ(counter.Field<int64_t>("Total"), 7);
  EXPECT_FLOAT_EQ(counter.Field<float>("Last"), 4.f);
  EXPECT_DOUBLE_EQ(counter.Field<double>("Ratio"), 0.5);
  EXPECT_TRUE(counter.Field<bool>("Flag"));
  EXPECT_EQ(counter.Field<std::string>("Label"), "counter");
  // Three refusals follow: a string field read as an int, a name that does not exist, and a static
  // field, which an object does not hold.
  EXPECT_THROW(counter.Field<int32_t>("Label"), ScriptError);
  EXPECT_THROW(counter.Field<int32_t>("Nothing"), ScriptError);
  EXPECT_THROW(counter.Field<int32_t>("Instances"), ScriptError);  // static

  // A class's virtual method found on the base runs the override.
  const ScriptObject loud = Make("Probe.LoudCounter");
  const ScriptMethod kind = counterClass.FindMethod("Kind", 0);
  EXPECT_EQ(kind.Call<std::string>(loud), "loud");
  // The same ScriptMethod has just run the override for another object, so the choice must follow
  // each receiver and not stick to the first.
  EXPECT_EQ(kind.Call<std::string>(counter), "counter");
  // An interface's method has no body of its own: ResolveFor gives the implementation.
  const ScriptClass machineInterface = domain->FindClass("System.Runtime.CompilerServices.IAsyncStateMachine");
  ASSERT_TRUE(machineInterface);
  const ScriptObject machine = Make("Probe.FullMachine");
  EXPECT_THROW(machineInterface.FindMethod("MoveNext", 0).Call(machine), ScriptError);
  machineInterface.FindMethod("MoveNext", 0).ResolveFor(machine).Call(machine);
  // One move proves that the refused interface call ran nothing and the resolved one ran once.
  EXPECT_EQ(machine.Field<int32_t>("Moves"), 1);
  EXPECT_EQ(domain->FindClass("Probe.LoudCounter").FindMethod("Kind", 0).Call<std::string>(loud), "loud");
  // Lookup on a derived class also finds inherited methods, and the result names the class that
  // declares them.
  EXPECT_EQ(domain->FindClass("Probe.LoudCounter").FindMethod("Bump", 1).DeclaringClass().FullName(), "Probe.Counter");
  EXPECT_THROW(bump.Call(ScriptObject(), 1), ScriptError);
}

TEST_F(ScriptMethodTest, InstanceCallOnAnEmptyObjectFailsEveryTimeAlsoAfterTheTypesWereChecked) {
  const ScriptClass counterClass = domain->FindClass("Probe.Counter");
  const ScriptObject counter = counterClass.New();
  // Kind does not touch `this`, so only the native check can stop a call on nothing.
  const ScriptMethod kind = counterClass.FindMethod("Kind", 0);
  const ScriptMethod bump = counterClass.FindMethod("Bump", 1);
  const auto failure = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const ScriptError& e) {
      // The prefix keeps a managed exception, such as a null reference, from passing for the
      // native check's message.
      return (e.IsManaged() ? "managed: " : "") + std::string(e.what());
    }
    return "no failure";
  };
  const std::string kindOnNothing = "script method Probe.Counter.Kind(0) called on an empty object";
  const std::string bumpOnNothing = "script method Probe.Counter.Bump(1) called on an empty object";
  EXPECT_EQ(failure([&] { kind.Call<std::string>(ScriptObject()); }), kindOnNothing);  // the first check of these types
  EXPECT_EQ(kind.Call<std::string>(counter), "counter");
  bump.Call(counter, 2);
  // Both methods have now passed their type check with a real object, so a shortcut for checked
  // types must still test the receiver on every call.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(failure([&] { kind.Call<std::string>(ScriptObject()); }), kindOnNothing) << "attempt " << attempt;
    EXPECT_EQ(failure([&] { bump.Call(ScriptObject(), 5); }), bumpOnNothing) << "attempt " << attempt;
  }
  EXPECT_EQ(kind.Call<std::string>(counter), "counter");
  bump.Call(counter, 1);
  // Only the accepted calls count, 2 + 1 = 3; the rejected calls with 5 added nothing.
  EXPECT_EQ(counter.Field<int32_t>("Count"), 3);
}

TEST_F(ScriptMethodTest, GeneralInvokeTakesObjectsAndBoxedValues) {
  // Invoke returns a value result boxed, so the two boxed 7s can be passed straight on and Add
  // returns a boxed 14. The empty first argument stands for the missing receiver of a static
  // method.
  const ScriptObject five = Static("Add", 2).Invoke({}, std::vector<ScriptObject>{
                                                           Static("Seven", 0).Invoke({}),
                                                           Static("Seven", 0).Invoke({}),
                                                       });
  EXPECT_EQ(five.Unbox<int32_t>(), 14);
  // Unboxing wants the exact stored type; an int is not converted to a float.
  EXPECT_THROW(five.Unbox<float>(), ScriptError);
  const ScriptObject text = domain->NewString("x");
  EXPECT_THROW(Static("Add", 2).Invoke({}, std::vector<ScriptObject>{text, text}), ScriptError);
  EXPECT_THROW(Static("Add", 2).Invoke({}), ScriptError);
  try {
    Static("Fail", 1).Invoke({}, std::vector<ScriptObject>{domain->NewString("via invoke")});
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedMessage(), "via invoke");
  }
}

TEST_F(ScriptMethodTest, DelegatesKeptByNativeCodeSurviveCollectionsAndCanBeCalled) {
  const ScriptClass delegates = domain->FindClass("Probe.Delegates");
  // The temporary object from the factory call is gone at the end of the statement, leaving the
  // delegate's own hold.
  ScriptDelegate adder(delegates.FindMethod("MakeAdder", 1).CallStatic<ScriptObject>(10));
  ScriptDelegate recorder(delegates.FindMethod("MakeRecorder", 0).CallStatic<ScriptObject>());
  ScriptDelegate thrower(delegates.FindMethod("MakeThrower", 0).CallStatic<ScriptObject>());
  // Only the native holders keep these alive now.
  delegates.FindMethod("Collect", 0).CallStatic();
  // The runtime is already running with the same options, so this returns it and collects from the
  // native side as well.
  StartScriptRuntime().CollectGarbage();
  // 10 + 5 = 15 shows that the value captured by the managed delegate survived too.
  EXPECT_EQ(adder.Invoke<int32_t>(5), 15);
  recorder.Invoke("first");
  recorder.Invoke(std::string("第二"));
  EXPECT_EQ(delegates.FindMethod("HeardCount", 0).CallStatic<int32_t>(), 2);
  // Index 1 is the second text, so the index starts at zero and the order of calls is kept.
  EXPECT_EQ(delegates.FindMethod("HeardAt", 1).CallStatic<std::string>(1), "第二");
  try {
    thrower.Invoke();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedMessage(), "delegate failed");
  }
  EXPECT_THROW(ScriptDelegate().Invoke(), ScriptError);
  EXPECT_THROW(ScriptDelegate(domain->NewString("not a delegate")), ScriptError);
  // One for each of the three delegates: the temporaries and the refused construction must have
  // released their holds.
  EXPECT_EQ(domain->LiveObjects(), 3);
}

}  // namespace
