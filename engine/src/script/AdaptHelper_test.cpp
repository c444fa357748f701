// The message and async adaptors: forwarding by index, one lookup per method, the lookup
// failure text, and the async wrapper's silent missing methods.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "engine/script/Adapt_IMessage.h"
#include "engine/script/AdaptHelper.h"
#include "engine/script/IAsyncStateMachineAdapter.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class AdaptHelperTest : public ProbeTest {};

TEST_F(AdaptHelperTest, MessageWrapperForwardsToTheScriptedMessage) {
  const ScriptObject message = Make("Probe.FullMessage");
  auto wrapper = Adapt_IMessage::Create(message);
  const ScriptObject input = Make("System.Text.StringBuilder");
  const ScriptObject output = Make("System.Text.StringBuilder");
  EXPECT_EQ(wrapper->CalculateSize(), 12);
  wrapper->MergeFrom(input);
  // The size can go from 12 to 13 only if MergeFrom reached the same scripted object that
  // CalculateSize asks.
  EXPECT_EQ(wrapper->CalculateSize(), 13);
  wrapper->WriteTo(output);
  EXPECT_EQ(output.Class().FindMethod("ToString", 0).Call<std::string>(output), "size=13");
  const ScriptClass type = message.Class();
  EXPECT_EQ(type.FindMethod("MergeFrom", 1).DeclaringClass().FullName(), "Probe.FullMessage");
}

TEST_F(AdaptHelperTest, EachForwardedMethodIsLookedUpOnce) {
  auto wrapper = Adapt_IMessage::Create(Make("Probe.FullMessage"));
  wrapper->CalculateSize();
  // The count is taken after the first call, which does the one search; the five calls below must
  // add none.
  const uint64_t after = ScriptClass::MethodLookups();
  for (int i = 0; i < 5; ++i) wrapper->CalculateSize();
  EXPECT_EQ(ScriptClass::MethodLookups(), after);

  // The empty third member is the method slot, which GetMethod fills on success.
  AdaptHelper::AdaptMethod record{"CalculateSize", 0, {}};
  const ScriptClass type = domain->FindClass("Probe.FullMessage");
  const ScriptMethod first = AdaptHelper::GetMethod(type, record);
  EXPECT_TRUE(record.Method);
  const uint64_t found = ScriptClass::MethodLookups();
  // Equal raw handles show that the second call returned the stored method.
  EXPECT_EQ(AdaptHelper::GetMethod(type, record).Raw(), first.Raw());
  EXPECT_EQ(ScriptClass::MethodLookups(), found);
}

TEST_F(AdaptHelperTest, MissingMessageMethodFailsAtItsFirstCallNamingTheFirstHostType) {
  struct Case {
    const char* type;
    const char* expected;
  };
  // The part after the colon is FirstHostTypeName. It is empty for Probe.BareSizeLess, so there
  // the comma follows the colon directly.
  const Case cases[] = {
      {"Probe.SizeLessMessage", "can't find the method: Probe.SizeLessMessage.CalculateSize:System.ICloneable, paramCount=0"},
      {"Probe.DerivedSizeLess", "can't find the method: Probe.DerivedSizeLess.CalculateSize:System.EventArgs, paramCount=0"},
      {"Probe.BareSizeLess", "can't find the method: Probe.BareSizeLess.CalculateSize:, paramCount=0"},
  };
  for (const Case& c : cases) {
    auto wrapper = Adapt_IMessage::Create(Make(c.type));
    // Methods are resolved one by one at their first call, so a missing CalculateSize stops
    // neither Create nor MergeFrom.
    EXPECT_NO_THROW(wrapper->MergeFrom(Make("System.Text.StringBuilder"))) << c.type;
    // The second attempt must fail with the same text, because a failed search is not stored as a
    // result.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        wrapper->CalculateSize();
        ADD_FAILURE() << c.type << " has no CalculateSize";
      } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), c.expected);
      }
    }
  }
  EXPECT_THROW(Adapt_IMessage::Create(Make("Probe.BareSizeLess"))->WriteTo(Make("System.Text.StringBuilder")), ScriptError);
}

TEST_F(AdaptHelperTest, AsyncWrapperForwardsAndSkipsWhatIsMissing) {
  const ScriptObject full = Make("Probe.FullMachine");
  IAsyncStateMachineAdapter fullAdapter(full);
  fullAdapter.MoveNext();
  fullAdapter.MoveNext();
  fullAdapter.SetStateMachine(full);
  EXPECT_EQ(full.Field<int32_t>("Moves"), 2);
  // The scripted side is asked whether it holds the object, which shows that SetStateMachine
  // passed its argument on.
  EXPECT_TRUE(full.Class().FindMethod("LinkedTo", 1).Call<bool>(full, full));
  EXPECT_EQ(fullAdapter.ToString(), "machine after 2 moves");

  const ScriptObject partial = Make("Probe.Machine");
  auto adapter = IAsyncStateMachineAdapter::Create(partial);
  adapter->MoveNext();
  // Unlike the message wrapper, which throws, this one treats a missing method as a call that does
  // nothing.
  EXPECT_NO_THROW(adapter->SetStateMachine(full));
  // Both methods have been called once by now, so the missing SetStateMachine has already been
  // searched for and must not be searched for again.
  const uint64_t after = ScriptClass::MethodLookups();
  adapter->MoveNext();
  adapter->SetStateMachine(full);
  EXPECT_EQ(ScriptClass::MethodLookups(), after);  // the missing one too
  EXPECT_EQ(partial.Field<int32_t>("Moves"), 2);
  // With no scripted text form to call, the result is the full class name.
  EXPECT_EQ(adapter->ToString(), "Probe.Machine");
}

}  // namespace
