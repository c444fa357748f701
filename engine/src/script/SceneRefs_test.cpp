// Scene objects crossing to the game layer by reference: the same object is the same wrapper,
// a destroyed one reads as null and fails its members, and references the host never handed
// out or of another kind fail in the caller instead of reaching an engine object.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/script/SceneRefs.h"
#include "engine/script/ScriptError.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class SceneRefsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    harness = std::make_unique<EngineHarness>();
  }
  void TearDown() override {
    harness.reset();
    ScriptTest::TearDown();
  }
  std::unique_ptr<EngineHarness> harness;
};

TEST_F(SceneRefsTest, TheLayerMakesFindsAndChangesSceneObjects) {
  const LoadedLayer layer("TestLayers/SceneObjects.dll");
  EXPECT_EQ(layer.Call<std::string>("Make", std::string("Target")), "Target same:True equal:True transform:True active:True");
  GameObject* target = GameObject::Find("Target");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(layer.Call<std::string>("Rename", std::string("Jab")), "Jab active:False found:False");
  EXPECT_EQ(target->Name(), "Jab");
  EXPECT_FALSE(target->ActiveSelf());
  EXPECT_EQ(layer.Call<std::string>("NullArguments"), "name,obj");
}

TEST_F(SceneRefsTest, ADestroyedObjectReadsAsNullAndFailsItsMembers) {
  const LoadedLayer layer("TestLayers/SceneObjects.dll");
  layer.Call<std::string>("Make", std::string("Target"));
  layer.Call("DestroyMade");
  harness->StepFrames(1, 1.0 / 60);  // destruction happens at the end of the frame
  EXPECT_EQ(GameObject::Find("Target"), nullptr);
  EXPECT_EQ(layer.Call<std::string>("AfterDestroy"), "null:True bool:gone System.ObjectDisposedException");
}

// What reflection or a made-up number could hand a native member directly.
TEST_F(SceneRefsTest, ReferencesNotHandedOutOrOfAnotherKindFailInTheCaller) {
  const LoadedLayer layer("TestLayers/SceneObjects.dll");
  GameObject* go = GameObject::Create("Plain");
  const int64_t object = SceneRefs::Export(go);
  const int64_t transform = SceneRefs::Export(&go->GetTransform());
  const ScriptMethod setActive = layer.domain.FindClass("Engine.GameObject").FindMethod("NativeSetActive", 2);
  struct Case {
    int64_t ref;
    const char* type;
    const char* message;
  } cases[] = {
      {transform, "System.ArgumentException", "expected a GameObject but the reference names a Transform of 'Plain'"},
      {object + 1000000, "System.ArgumentException", "names no scene object the host handed out"},
      {0, "System.ArgumentNullException", ""},
  };
  for (const Case& c : cases) {
    try {
      setActive.CallStatic(c.ref, false);
      ADD_FAILURE() << c.ref;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.ManagedType(), c.type) << c.ref;
      EXPECT_NE(e.ManagedMessage().find(c.message), std::string::npos) << e.ManagedMessage();
    }
  }
  EXPECT_TRUE(go->ActiveSelf());
  setActive.CallStatic(object, false);
  EXPECT_FALSE(go->ActiveSelf());
}

}  // namespace
