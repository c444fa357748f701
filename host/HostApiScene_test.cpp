// The scene section of the host interface as a layer uses it (TestLayers/SceneProbe.cs):
// transforms moved from C# read back in C++ and the other way, components wrapped as their own
// kind, UtilityScript's lookups by path and its interface actions, bad arguments failing in the
// caller with a clear exception, and the kind table agreeing with the C# classes.
// The cases run under the JIT and again in the interpreter (host/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/Toggle.h"
#include "engine/video/VideoDisplay.h"
#include "host/HostApiSceneKinds.h"
#include "ui/UiPerspFx.h"

using namespace tavrel::hosttest;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using tavrel::test::LogRecorder;

namespace {

// Boots the host with the SceneProbe layer over a small scene of its own:
//   Fixture (rectangle, perspective effect)
//     Child (plain transform) / Inner (toggle)
//     Display (a video display: a graphic kind without a C# class of its own)
//     Nested (canvas), Button (button), Toggle (toggle), Throws (button)
//   Shelf / Hidden (inactive, toggle)
//   Plain (plain transform), Doomed
class HostApiScene : public testing::Test {
 protected:
  void SetUp() override {
    HostWorld::PlaceLayer("SceneProbe", world_.PackageFolder());
    world_.Boot();
    fixture_ = GameObject::CreateWith<RectTransform>("Fixture");
    fixture_->AddComponent<Tavrel::UiPerspectiveFx>();
    child_ = &GameObject::Create("Child")->GetTransform();
    child_->SetParent(&fixture_->GetTransform(), false);
    Under(child_, "Inner")->AddComponent<engine::Toggle>();
    Under(Root(), "Display")->AddComponent<engine::VideoDisplay>();
    Under(Root(), "Nested")->AddComponent<engine::Canvas>();
    button_ = Under(Root(), "Button")->AddComponent<engine::Button>();
    toggle_ = Under(Root(), "Toggle")->AddComponent<engine::Toggle>();
    throws_ = Under(Root(), "Throws")->AddComponent<engine::Button>();
    GameObject* hidden = Under(&GameObject::Create("Shelf")->GetTransform(), "Hidden");
    hidden->AddComponent<engine::Toggle>();
    hidden->SetActive(false);
    plain_ = GameObject::Create("Plain");
    doomed_ = GameObject::Create("Doomed");
    world_.ContentIsCurrent();
    ASSERT_TRUE(world_.StepUntilStarted()) << "the SceneProbe layer did not start";
  }

  Transform* Root() const { return &fixture_->GetTransform(); }
  RectTransform* Rect() const { return static_cast<RectTransform*>(Root()); }
  static GameObject* Under(Transform* parent, const char* name) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name);
    go->GetTransform().SetParent(parent, false);
    return go;
  }

  const engine::ScriptObject& Entry() { return HotFixMgrTestAccess::Entry(*world_.Host()); }
  template <class R = void, class... A>
  R Call(const char* name, const A&... args) {
    return Entry().Class().FindMethod(name, int(sizeof...(A))).template Call<R>(Entry(), args...);
  }

  LogRecorder log_;
  HostWorld world_;
  GameObject* fixture_ = nullptr;
  Transform* child_ = nullptr;
  engine::Button* button_ = nullptr;
  engine::Toggle* toggle_ = nullptr;
  engine::Button* throws_ = nullptr;
  GameObject* plain_ = nullptr;
  GameObject* doomed_ = nullptr;
};

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST_F(HostApiScene, TransformsTheLayerMovesReadBackInTheEngine) {
  Call("MoveFromLayer");
  RectTransform* r = Rect();
  EXPECT_EQ(r->AnchorMin(), (Vector2{0.25f, 0.25f}));
  EXPECT_EQ(r->AnchorMax(), (Vector2{0.75f, 0.75f}));
  EXPECT_EQ(r->Pivot(), (Vector2{0, 1}));
  EXPECT_EQ(r->SizeDelta(), (Vector2{30, 40}));
  EXPECT_EQ(r->AnchoredPosition(), (Vector2{5, 6}));
  EXPECT_FLOAT_EQ(r->GetRect().width, 30);  // under a root rectangle the anchors span nothing
  ExpectNear(child_->LocalPosition(), {1, 2, 3}, "local position");
  ExpectNear(child_->LocalEulerAngles(), {0, 0, 90}, "local rotation");
  ExpectNear(child_->LocalScale(), {2, 2, 2}, "local scale");
  // "Other" was made by the layer, placed under the fixture and moved first.
  ASSERT_NE(r->GetChild(0), nullptr);
  EXPECT_EQ(r->GetChild(0)->ObjectName(), "Other");
  EXPECT_EQ(child_->SiblingIndex(), 1);
}

TEST_F(HostApiScene, TransformsTheEngineMovesReadBackInTheLayer) {
  Rect()->SetSizeDelta({120, 80});
  Rect()->SetAnchoredPosition({10, -20});
  child_->SetLocalPosition({4, 5, 6});
  child_->SetLocalEulerAngles({0, 0, 45});
  child_->SetLocalScale({3, 1, 1});
  child_->SetAsLastSibling();
  const int last = Root()->ChildCount() - 1;
  // The world position composes the fixture's pose (its anchored position moves its origin).
  const Vector3 world = child_->Position();
  std::ostringstream want;
  want << "size:(120,80) anchored:(10,-20) rect:120x80 child:Child local:(4,5,6) world:(" << world.x << "," << world.y << "," << world.z
       << ") euler:(0,0,45) scale:(3,1,1) index:" << last << " parent:Fixture";
  EXPECT_EQ(Call<std::string>("ReadPose"), want.str());
}

TEST_F(HostApiScene, RelativeMovesFollowTheObjectsOwnAxesOrTheWorlds) {
  fixture_->AddComponent<engine::Canvas>();
  EXPECT_EQ(Call<std::string>("RelativeMoves"), "right:(0,1,0) canvas:Fixture none:True");
  ExpectNear(child_->LocalPosition(), {1, 1, 2}, "moved");
  ExpectNear(child_->LocalEulerAngles(), {0, 0, 90}, "turned");
}

TEST_F(HostApiScene, SettingsOfCamerasCanvasesScalersGroupsAndAnimatorsCrossBothWays) {
  GameObject* go = GameObject::CreateWith<RectTransform>("Settings");
  auto* cam = go->AddComponent<engine::Camera>();
  auto* canvas = go->AddComponent<engine::Canvas>();
  auto* scaler = go->AddComponent<engine::CanvasScaler>();
  auto* raycaster = go->AddComponent<engine::GraphicRaycaster>();
  auto* group = go->AddComponent<engine::CanvasGroup>();
  auto* animator = go->AddComponent<engine::Animator>();
  engine::AnimationClip pulse;
  pulse.name = "pulse";
  pulse.length = 2;
  animator->AddClip(pulse);
  cam->depth = 3;
  cam->orthographicSize = 7;
  canvas->sortingOrder = 5;
  scaler->referenceResolution = {800, 600};
  group->SetAlpha(0.75f);
  animator->speed = 1.25f;

  EXPECT_EQ(Call<std::string>("Settings"),
            "depth:3 size:7 order:5 reference:(800,600) mode:ScreenSpaceOverlay alpha:0.75 speed:1.25 root:True "
            "camera:True enabled:False/False pixels:960");
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 4.5f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 50);
  EXPECT_FLOAT_EQ(cam->depth, -1);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
  EXPECT_EQ(cam->cullingMask, 5);
  EXPECT_EQ(cam->backgroundColor, (engine::Color{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(cam->rect, (engine::Rect{0, 0, 0.5f, 1}));
  EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera.Get(), cam);
  EXPECT_EQ(canvas->sortingOrder, 9);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_FLOAT_EQ(canvas->planeDistance, 10);
  EXPECT_EQ(scaler->uiScaleMode, engine::ScaleMode::ConstantPixelSize);
  EXPECT_EQ(scaler->screenMatchMode, engine::ScreenMatchMode::Expand);
  EXPECT_EQ(scaler->referenceResolution, (Vector2{1280, 720}));
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
  EXPECT_FLOAT_EQ(scaler->scaleFactor, 1.5f);
  EXPECT_FLOAT_EQ(scaler->referencePixelsPerUnit, 50);
  EXPECT_FALSE(raycaster->ignoreReversedGraphics);
  EXPECT_FALSE(raycaster->Enabled());
  EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
  EXPECT_FALSE(group->Interactable());
  EXPECT_FALSE(group->BlocksRaycasts());
  EXPECT_TRUE(group->IgnoreParentGroups());
  EXPECT_FLOAT_EQ(animator->speed, 0.5f);
  ASSERT_NE(animator->CurrentClip(), nullptr);
  EXPECT_EQ(animator->CurrentClip()->name, "pulse") << "a clip the animator lacks leaves the playing one";
  EXPECT_EQ(log_.Count(engine::LogType::Warning, "Animator.Play: 'Settings' has no clip named 'nothing'"), 1);
}

TEST_F(HostApiScene, ComponentsAreWrappedAsTheKindOfTheObjectBehindThem) {
  EXPECT_EQ(Call<std::string>("Kinds"),
            "transform:RectTransform graphic:Image same:True toggle:none bytype:Image:True button:ButtonExtend:True behaviours:2 "
            "effect:UiPerspFx display:MaskableGraphic hidden:none/some");
}

TEST_F(HostApiScene, UtilityLookupsByPathAddOnceAndReportAbsenceAsEmpty) {
  const size_t before = fixture_->Components().size();
  EXPECT_EQ(Call<std::string>("Lookups"),
            "self:True:True missing:True object:Child noobject:True toggles:Inner,Toggle, notoggles:0 "
            "copy:Fixture:(1,1):False:False red:(1,0,0,0.5) green:(0,1,0,1) short:(0,0,1,0.25)");
  // One canvas group was added to the fixture itself; the missing path added nothing anywhere.
  EXPECT_EQ(fixture_->Components().size(), before + 1);
  EXPECT_NE(fixture_->GetComponent<engine::CanvasGroup>(), nullptr);
  EXPECT_EQ(GameObject::Find("No"), nullptr);
  // The copy was placed; the object it was copied from kept its plain transform and place.
  EXPECT_EQ(dynamic_cast<RectTransform*>(&plain_->GetTransform()), nullptr);
  EXPECT_EQ(plain_->GetTransform().Parent(), nullptr);
}

TEST_F(HostApiScene, InputFieldActionsReplaceEachOtherAndScreenPointsArriveInTheRectangle) {
  Under(Root(), "Field")->AddComponent<engine::InputField>();
  // The fixture at the root: its rectangle's origin is the screen's lower-left corner.
  const std::string seen = Call<std::string>("FieldAndPoint");
  EXPECT_EQ(seen, "second:jab, point:(960,540)");
}

TEST_F(HostApiScene, EventTriggerActionsGetACopyOfTheEventsRecordAndMayUseTheEvent) {
  auto* trigger = Under(Root(), "Trigger")->AddComponent<engine::EventTrigger>();
  Call("AddTriggers");
  engine::PointerEventData click(nullptr);
  click.position = {10, 20};
  click.button = engine::InputButton::Right;
  click.clickCount = 2;
  click.SetPointerPress(fixture_);
  trigger->OnPointerClick(click);
  EXPECT_TRUE(click.used) << "the action's Use() reaches the event";
  engine::AxisEventData move(nullptr);
  move.moveDir = engine::MoveDirection::Up;
  trigger->OnMove(move);
  EXPECT_EQ(Entry().Field<std::string>("TriggerSeen"), "click:(10,20):Right:Fixture:2,again:True,move:Up,");
  // The copy outlives its event; using it then touches nothing.
  EXPECT_EQ(Call<std::string>("AfterTrigger"), "kept:(10,20):True");
}

TEST_F(HostApiScene, CopiesOfObjectsAndComponentsAreNamedAndPlacedAsAsked) {
  child_->SetLocalPosition({1, 2, 3});
  EXPECT_EQ(Call<std::string>("Copies"),
            "button:Button(Clone):True:True under:Child(Clone):Fixture:(1,2,3) posed:Plain(Clone):(7,8,9)");
  GameObject* copy = GameObject::Find("Button(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetComponent<engine::Button>(), nullptr);
  EXPECT_NE(copy->GetComponent<engine::Button>(), button_);
}

TEST_F(HostApiScene, RegisteredActionsReplaceEachOtherAndAThrowingOneIsLoggedAndGoesNoFurther) {
  Call("RegisterActions");
  button_->onClick.Invoke();
  EXPECT_EQ(Entry().Field<int32_t>("Clicks1"), 0) << "registering again replaces the first action";
  EXPECT_EQ(Entry().Field<int32_t>("Clicks2"), 1);
  toggle_->SetIsOn(true);
  toggle_->SetIsOn(false);
  EXPECT_EQ(Entry().Field<std::string>("ToggleSeen"), "True,False,");

  throws_->onClick.Invoke();
  bool logged = false;
  for (const auto& e : log_.Entries()) {
    if (e.type != engine::LogType::Exception) continue;
    if (e.message.find("the game layer's click action of 'Throws' failed: System.InvalidOperationException: thrown by the click action") ==
        std::string::npos)
      continue;
    logged = true;
    EXPECT_NE(e.stackTrace.find("RegisterActions"), std::string::npos) << "the managed trace names the action: " << e.stackTrace;
  }
  EXPECT_TRUE(logged) << "the throwing action's failure was not logged";
  // The host goes on: the frame steps and the other actions still run.
  world_.Step(2);
  button_->onClick.Invoke();
  EXPECT_EQ(Entry().Field<int32_t>("Clicks2"), 2);
}

// Each bad argument fails in the layer's caller with the exception type and a message that
// says what was wrong; none reaches the engine.
TEST_F(HostApiScene, BadArgumentsFailInTheCallerWithAClearException) {
  Call("Hold");
  GameObject::DestroyImmediate(doomed_);
  const std::string report = Call<std::string>("BadArguments");
  std::map<std::string, std::string> seen;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    seen[line.substr(0, colon)] = line.substr(colon + 2);
  }
  struct Case {
    const char* name;
    const char* result;  // the start of "TYPE: MESSAGE", or "no exception"
    const char* detail;  // a part of the message
  } cases[] = {
      {"null parent", "System.ArgumentNullException", "parent"},
      {"null path", "System.ArgumentNullException", "path"},
      {"null object", "System.ArgumentNullException", "obj"},
      {"null action", "System.ArgumentNullException", "ac"},
      {"destroyed object", "System.ObjectDisposedException", "destroyed"},
      {"destroyed parent", "System.ObjectDisposedException", "destroyed"},
      {"transform added", "System.ArgumentException", "exactly one transform"},
      {"not a kind", "System.ArgumentException", "System.String is not a component kind the engine carries"},
      {"base kind added", "System.ArgumentException", "Engine.Component cannot be added to 'Plain' (it is a base kind"},
      {"no rectangle", "System.InvalidOperationException", "'Plain' was made with a plain transform"},
      {"child index", "System.ArgumentOutOfRangeException", "child index 6 of 'Fixture', which has 6 children"},
      {"negative child index", "System.ArgumentOutOfRangeException", "child index -1"},
      {"under itself", "System.ArgumentException", "cannot place 'Fixture' under 'Child', which is below it"},
      {"placed under itself", "System.ArgumentException", "cannot place 'Fixture' under itself"},
      {"not finite", "System.ArgumentException", "position must be finite, not (NaN, 0, 0)"},
      {"zero rotation", "System.ArgumentException", "rotation must be a finite rotation"},
      {"render mode", "System.ArgumentOutOfRangeException", "render mode 7"},
      {"copy of nothing", "System.ArgumentNullException", "original"},
      {"copy at no place", "System.ArgumentException", "position must be finite, not (Infinity, 0, 0)"},
      {"event kind", "System.ArgumentOutOfRangeException", "event kind 17 is not 0 to 16"},
      {"null trigger action", "System.ArgumentNullException", "ac"},
      {"short corners", "System.ArgumentException", "the corners need 4"},
      {"lone surrogate path", "System.ArgumentException", ""},
      {"nul path", "no exception", ""},
      {"odd path", "no exception", ""},
      {"huge sibling index", "no exception", ""},
      {"other thread", "System.InvalidOperationException", "main thread"},
      {"kind first asked on another thread", "no exception", ""},
  };
  for (const Case& c : cases) {
    const auto found = seen.find(c.name);
    ASSERT_NE(found, seen.end()) << c.name << " was not run:\n" << report;
    EXPECT_EQ(found->second.rfind(c.result, 0), 0u) << c.name << ": " << found->second;
    EXPECT_NE(found->second.find(c.detail), std::string::npos) << c.name << ": " << found->second;
  }
  EXPECT_EQ(seen.size(), std::size(cases)) << report;
  // Nothing moved or was made: the refused calls changed no transform and copied nothing.
  EXPECT_EQ(GameObject::Find("Plain(Clone)"), nullptr);
  EXPECT_EQ(Root()->Parent(), nullptr);
  EXPECT_TRUE(std::isfinite(child_->Position().x));
}

// A copy keeps every component the layer can add: each kind has a copier, but for those a
// scene holds one of (the event system) and the video player, whose player is the host's.
TEST_F(HostApiScene, ACopyKeepsEveryKindOfComponentTheLayerCanAdd) {
  const std::set<std::string> notCopied = {"Engine.EventSystem", "Engine.VideoPlayer"};
  std::vector<std::string> lost;
  for (const Tavrel::SceneKind& kind : Tavrel::SceneKinds::All()) {
    if (!kind.add || notCopied.count(kind.managedName)) continue;
    GameObject* go = GameObject::CreateWith<RectTransform>("Original");
    kind.add(*go);
    GameObject* copy = engine::SceneObjectCopy::Copy(*go);
    if (!kind.get(*copy)) lost.push_back(kind.managedName);
    GameObject::DestroyImmediate(copy);
    GameObject::DestroyImmediate(go);
  }
  EXPECT_TRUE(lost.empty()) << "lost in a copy: " << testing::PrintToString(lost);

  // An animator's copy plays the original's clips at its speed.
  GameObject* go = GameObject::Create("Pulsing");
  auto* animator = go->AddComponent<engine::Animator>();
  engine::AnimationClip pulse;
  pulse.name = "pulse";
  animator->AddClip(pulse);
  animator->speed = 2;
  auto* copied = engine::SceneObjectCopy::Copy(*go)->GetComponent<engine::Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->Play("pulse"));
  EXPECT_EQ(copied->speed, 2);
}

// Every C# class of a component kind has its row in the host's kind table, and every row names
// such a class, so no kind is reachable from one side only.
TEST_F(HostApiScene, TheKindTableAndTheComponentClassesOfTheHostApiAgree) {
  engine::ScriptDomain* domain = HotFixMgrTestAccess::Domain(*world_.Host());
  ASSERT_NE(domain, nullptr);
  const engine::ScriptClass component = domain->FindClass("Engine.Component");
  ASSERT_TRUE(component);
  MonoImage* image = mono_class_get_image(component.Raw());
  std::set<std::string> classes;
  const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
  for (int row = 2; row <= types; ++row) {
    MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
    if (!mono_class_is_subclass_of(klass, component.Raw(), false)) continue;
    if (mono_class_get_nesting_type(klass)) continue;
    classes.insert(std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass));
  }
  std::set<std::string> rows;
  for (const Tavrel::SceneKind& kind : Tavrel::SceneKinds::All()) rows.insert(kind.managedName);
  for (const std::string& c : classes) EXPECT_TRUE(rows.count(c)) << c << " has no row in the kind table";
  for (const std::string& r : rows) EXPECT_TRUE(classes.count(r)) << r << " has a row but no C# class in the host API";
  EXPECT_EQ(Tavrel::SceneKinds::IndexOf("Engine.NoSuchKind"), -1);
}

}  // namespace
