// The scene-object and interface-event helpers: lookups by path, creating, copying, placing
// and resetting objects, event bindings reached through the event system with scripted input,
// colour parsing, screen points, layout rebuilds and bone search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SkinnedMeshRenderer.h"
#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "util/UtilityScript.h"

using namespace engine;
using Common::UtilityScript;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// The cast is unchecked, so `go` must have been made with a rectangle transform, as the objects
// from scene.Rect are. An object from a bare GameObject::Create has a plain one and must not be
// passed.
RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

// A kind no copier is registered for.
class Uncopied : public Behaviour {};

// World positions are worked out through the parents' placements, so rounding may shift the last
// digits; the tolerance absorbs that.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Compares exactly, since a reset has to leave precisely these local values, whatever the parent's
// own placement is.
void ExpectReset(const Transform& t) {
  EXPECT_EQ(t.LocalPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(t.LocalRotation(), Quaternion::Identity());
  EXPECT_EQ(t.LocalScale(), Vector3::One());
}

// Anchors at opposite corners of the parent with a zero size delta make the rectangle exactly as
// large as its parent, at any parent size.
void ExpectStretched(const RectTransform& r) {
  EXPECT_EQ(r.AnchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(r.AnchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(r.AnchoredPosition3D(), (Vector3{0, 0, 0}));
  EXPECT_EQ(r.SizeDelta(), (Vector2{0, 0}));
}

// A tree: Root / (A / (Bone, Leaf), B (inactive) / Leaf, C / Leaf), all rectangles.
class SceneObjectsTest : public ::testing::Test {
 protected:
  // Nodes share one position and size; a test in which placement matters sets its own values
  // first.
  GameObject* Node(const std::string& name, GameObject* parent) { return scene.Rect(name, parent, {0, 0}, {10, 10}); }
  // "Leaf" occurs three times on purpose: the one under A comes first depth first, the one under B
  // is hidden by its inactive parent, and the one under C shows that a search goes on past B.
  void SetUp() override {
    root = Node("Root", nullptr);
    a = Node("A", root);
    bone = Node("Bone", a);
    leafA = Node("Leaf", a);
    b = Node("B", root);
    leafB = Node("Leaf", b);
    c = Node("C", root);
    leafC = Node("Leaf", c);
    b->SetActive(false);
  }
  Transform* Root() { return &root->GetTransform(); }

  // gtest builds a new fixture for each test, so changes to the tree in one test do not reach the
  // next.
  UiScene scene{800, 600};
  GameObject *root, *a, *bone, *leafA, *b, *leafB, *c, *leafC;
};

// Covers both outcomes of a path: one that resolves gets its component, added if need be, and one
// that does not gives null and adds nothing.
TEST_F(SceneObjectsTest, GetComponentFindsByPathAndAddsWhatIsMissing) {
  for (const char* self : {"self", "SELF", "Self", "sElF"}) {
    EXPECT_EQ(UtilityScript::GetComponent<RectTransform>(self, Root()), Root()) << self;
  }
  EXPECT_EQ(UtilityScript::GetComponent<RectTransform>("", Root()), Root());
  EXPECT_EQ(UtilityScript::GetComponent<RectTransform>("A/Leaf", Root()), &leafA->GetTransform());

  Image* added = UtilityScript::GetComponent<Image>("C", Root());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added, c->GetComponent<Image>());
  EXPECT_EQ(UtilityScript::GetComponent<Image>("C", Root()), added) << "the second call finds the same one";

  // The count is taken after the successful calls, so it shows that a failed lookup does not put
  // an Image on the existing leaf instead.
  const size_t before = leafA->Components().size();
  EXPECT_EQ(UtilityScript::GetComponent<Image>("A/Nothing", Root()), nullptr);
  // Here the first step of the path is missing; a "Leaf" existing elsewhere in the tree must not
  // be picked up.
  EXPECT_EQ(UtilityScript::GetComponent<Image>("Nothing/Leaf", Root()), nullptr);
  EXPECT_EQ(leafA->Components().size(), before);

  LogRecorder log;
  // An object made with a plain transform cannot be given a rectangle one. This failure and the
  // null parent below each log one error, which makes the expected 2.
  GameObject* plain = GameObject::Create("Plain");
  EXPECT_EQ(UtilityScript::GetComponent<RectTransform>("self", &plain->GetTransform()), nullptr);
  EXPECT_EQ(UtilityScript::GetComponent<Image>("self", nullptr), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "UtilityScript.GetComponent"), 2);

  int seen = 0;
  // `seen` grows only when the action receives the very component now on the object, so 1 proves
  // both a single call and the right argument.
  Text* t = UtilityScript::GetOrAddComponent<Text>(c, [&](Text* got) { seen += got == c->GetComponent<Text>(); });
  EXPECT_NE(t, nullptr);
  EXPECT_EQ(seen, 1);
}

TEST_F(SceneObjectsTest, ListsCoverActiveObjectsInHierarchyOrder) {
  const auto leaves = UtilityScript::GetSelectComponent(Root(), "Leaf");
  // The match under A precedes the one under C because a parent's whole subtree is visited before
  // its next sibling.
  EXPECT_EQ(leaves, (std::vector<RectTransform*>{&R(leafA), &R(leafC)})) << "B is inactive";
  EXPECT_TRUE(UtilityScript::GetSelectComponent(Root(), "leaf").empty()) << "names compare exactly";

  const auto all = UtilityScript::GetComponentsInChildren<RectTransform>("self", Root());
  // B and its leaf are left out together: the walk stops at an inactive object and does not look
  // below it.
  EXPECT_EQ(all, (std::vector<RectTransform*>{&R(root), &R(a), &R(bone), &R(leafA), &R(c), &R(leafC)}));
  // The path itself resolves, but the walk starts on an inactive object and ends there, so the
  // list is empty.
  EXPECT_TRUE(UtilityScript::GetComponentsInChildren<RectTransform>("B", Root()).empty());
  EXPECT_TRUE(UtilityScript::GetComponentsInChildren<RectTransform>("Nowhere", Root()).empty());

  EXPECT_EQ(UtilityScript::GetSceneObject("C/Leaf", Root()), leafC);
  EXPECT_EQ(UtilityScript::GetSceneObject("B/Leaf", Root()), leafB) << "paths reach inactive objects";
  EXPECT_EQ(UtilityScript::GetSceneObject("C/Nothing", Root()), nullptr);
}

TEST_F(SceneObjectsTest, BoneSearchIsDepthFirstWithExactNames) {
  // "Leaf" must give the one under A, the first in depth-first order, and "bone" must fail because
  // case counts. "C" is reached only after the subtrees of A and B have been searched without a
  // match.
  const std::pair<const char*, GameObject*> cases[] = {{"Root", root}, {"Bone", bone},    {"Leaf", leafA},
                                                       {"C", c},       {"bone", nullptr}, {"Missing", nullptr}};
  for (const auto& [name, expected] : cases) {
    Transform* found = UtilityScript::GetBoneTransform(name, Root());
    EXPECT_EQ(found, expected ? &expected->GetTransform() : nullptr) << name;
  }
  // Starting at C leaves the earlier leaf under A out of the search, so the same name now gives
  // another object.
  EXPECT_EQ(UtilityScript::GetBoneTransform("Leaf", &c->GetTransform()), &leafC->GetTransform());
}

// A character and its skeleton: a copy keeps the binding to its own copied bones; re-targeting
// to another skeleton takes the bones by name, leaves a missing one (and an empty one) empty.
TEST_F(SceneObjectsTest, SkinnedBindingFollowsCopiesAndIsRetargetedByBoneName) {
  GameObject* character = Node("Character", nullptr);
  GameObject* hips = Node("Hips", character);
  GameObject* spine = Node("Spine", hips);
  GameObject* hand = Node("Hand", spine);
  auto* skin = character->AddComponent<SkinnedMeshRenderer>();
  skin->rootBone = &hips->GetTransform();
  // The fourth entry is empty on purpose, to check that copying and re-targeting keep its place in
  // the list; mesh data refers to bones by index, so the order must not shift.
  skin->bones = {Handle<Transform>(&hips->GetTransform()), Handle<Transform>(&spine->GetTransform()),
                 Handle<Transform>(&hand->GetTransform()), Handle<Transform>()};

  GameObject* copy = UtilityScript::InitstanceObj(character, false);
  auto* copied = copy->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(copied, nullptr);
  // Find on the copy gives the copy's own Hips, so this fails if the binding still points at the
  // original skeleton.
  EXPECT_EQ(copied->rootBone.Get(), copy->GetTransform().Find("Hips"));
  ASSERT_EQ(copied->bones.size(), 4u);
  EXPECT_EQ(copied->bones[2].Get(), copy->GetTransform().Find("Hips/Spine/Hand"));
  EXPECT_EQ(copied->bones[3].Get(), nullptr);

  // Another skeleton: no hand, and a "Spine" deeper down after the first one.
  GameObject* rig = Node("Rig", nullptr);
  GameObject* rigHips = Node("Hips", rig);
  GameObject* rigSpine = Node("Spine", rigHips);
  // This second Spine lies below the first; a search that preferred the deeper or the last match
  // would take it.
  Node("Spine", rigSpine);
  // By name, Hips and Spine are found on the rig, Hand is not, and the fourth entry had no bone to
  // begin with. The list therefore becomes Hips, Spine, empty, empty, still four long.
  UtilityScript::UpdateBones(skin, &rig->GetTransform());
  EXPECT_EQ(skin->rootBone.Get(), &rigHips->GetTransform());
  ASSERT_EQ(skin->bones.size(), 4u);
  EXPECT_EQ(skin->bones[0].Get(), &rigHips->GetTransform());
  EXPECT_EQ(skin->bones[1].Get(), &rigSpine->GetTransform()) << "depth first: the first Spine";
  EXPECT_EQ(skin->bones[2].Get(), nullptr) << "no hand on this rig";
  EXPECT_EQ(skin->bones[3].Get(), nullptr);
  // Re-targeting the original must not reach the copy, so the two cannot share one bone list.
  EXPECT_EQ(copied->bones[0].Get(), copy->GetTransform().Find("Hips")) << "the copy keeps its own binding";

  // The recorder starts only now, so the count covers just the two refused calls below: no
  // renderer, then no skeleton root.
  LogRecorder log;
  UtilityScript::UpdateBones(nullptr, &rig->GetTransform());
  UtilityScript::UpdateBones(skin, nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 2);
  EXPECT_EQ(skin->rootBone.Get(), &rigHips->GetTransform()) << "a missing root changes nothing";
}

TEST_F(SceneObjectsTest, NewObjectsAreNamedPlacedAndReset) {
  GameObject* loose = UtilityScript::NewSceneObj("Loose");
  EXPECT_EQ(loose->Name(), "Loose");
  EXPECT_EQ(loose->GetTransform().Parent(), nullptr);

  // With the parent scaled by 2, an object that kept its world scale of 1 would end with a local
  // scale of 0.5. ExpectReset below would catch that, which it could not under an unscaled parent.
  R(a).SetLocalScale({2, 2, 2});
  // No name is given here, so the default name is expected.
  GameObject* empty = UtilityScript::GetEmptyObj("", &a->GetTransform());
  EXPECT_EQ(empty->Name(), "GameObject");
  EXPECT_EQ(empty->GetTransform().Parent(), &a->GetTransform());
  ExpectReset(empty->GetTransform());

  RectTransform* ui = UtilityScript::GetUIEmptyObj("Panel", &c->GetTransform());
  EXPECT_EQ(ui->GetGameObject().Name(), "Panel");
  EXPECT_EQ(ui->Parent(), &c->GetTransform());
  // The renderer record has to be there from the start, without a graphic having been added.
  EXPECT_NE(ui->GetGameObject().GetComponent<CanvasRenderer>(), nullptr);
  EXPECT_EQ(ui->AnchoredPosition3D(), (Vector3{0, 0, 0}));
}

TEST_F(SceneObjectsTest, ResetAndPlacementKeepTheWorldPositionUntilReset) {
  // Position and scale both differ from their reset values, so the later checks cannot pass by
  // accident.
  R(leafC).SetAnchoredPosition({30, 40});
  R(leafC).SetLocalScale({3, 3, 3});
  // Moving A gives the old and the new parent different placements. Keeping the world position
  // then requires a new local one, and a move that merely kept the local values would fail.
  R(a).SetAnchoredPosition({-100, 0});
  // Has to be read before the move, as the reference for the comparison after it.
  const Vector3 world = R(leafC).Position();

  UtilityScript::SetParent2D(&R(leafC), &a->GetTransform(), false);
  EXPECT_EQ(R(leafC).Parent(), &a->GetTransform());
  ExpectNear(R(leafC).Position(), world);
  // The reset is independent of the move: with no parent given, the rectangle stays under A and is
  // still put back to its defaults.
  UtilityScript::SetParent2D(&R(leafC), nullptr, true);
  EXPECT_EQ(R(leafC).Parent(), &a->GetTransform()) << "no parent given: it stays";
  EXPECT_EQ(R(leafC).AnchoredPosition(), (Vector2{0, 0}));
  EXPECT_EQ(R(leafC).LocalScale(), Vector3::One());

  // Anchor and rotation are disturbed first, since ReSetObj has to restore both the general
  // placement and the rectangle's stretch.
  R(bone).SetAnchorMin({0.2f, 0.2f});
  R(bone).SetLocalRotation(Quaternion::Euler(0, 0, 30));
  UtilityScript::ReSetObj(bone);
  ExpectReset(R(bone));
  ExpectStretched(R(bone));

  // Uses a plain transform, because Setparent3D has to work without a rectangle.
  GameObject* thing = GameObject::Create("Thing");
  thing->GetTransform().SetPosition({5, 6, 7});
  Transform* placed = UtilityScript::Setparent3D(thing, &c->GetTransform(), false, false);
  EXPECT_EQ(placed, &thing->GetTransform());
  EXPECT_EQ(placed->Parent(), &c->GetTransform());
  ExpectNear(placed->Position(), {5, 6, 7});
  // With the reset asked for, the world position (5, 6, 7) is given up and the local placement
  // becomes the default under A.
  UtilityScript::Setparent3D(thing, &a->GetTransform(), false, true);
  ExpectReset(thing->GetTransform());
}

TEST_F(SceneObjectsTest, Setparent2DOfACopyGivesItARectangleAndLeavesTheOriginal) {
  GameObject* plain = GameObject::Create("Plain");
  // The scale of 2 serves two checks: the stretched copy must not disturb it on the original,
  // which is read again after the copy is placed.
  plain->GetTransform().SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("Child");
  // The child shows that the copy takes the whole subtree along, not just the top object.
  child->GetTransform().SetParent(&plain->GetTransform(), false);

  // A copy can be built with a rectangle transform from the outset, so a plain original is
  // accepted here, while moving that same object itself is refused further down.
  RectTransform* copy = UtilityScript::Setparent2D(plain, &c->GetTransform(), true, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(&copy->GetGameObject(), plain);
  EXPECT_EQ(copy->GetGameObject().Name(), "Plain");
  EXPECT_EQ(copy->Parent(), &c->GetTransform());
  ExpectStretched(*copy);
  ASSERT_EQ(copy->ChildCount(), 1);
  EXPECT_EQ(copy->GetChild(0)->GetGameObject().Name(), "Child");
  EXPECT_EQ(plain->GetTransform().Parent(), nullptr);
  EXPECT_EQ(plain->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
  // The conversion applies to the copy alone; the original still has its plain transform.
  EXPECT_EQ(dynamic_cast<RectTransform*>(&plain->GetTransform()), nullptr);

  LogRecorder log;
  EXPECT_EQ(UtilityScript::Setparent2D(plain, &c->GetTransform(), false, false), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "UtilityScript.Setparent2D: \"Plain\" was made with a plain transform"), 1);
  // The refusal must come before any move, so the object is still without a parent.
  EXPECT_EQ(plain->GetTransform().Parent(), nullptr);

  // leafC was made with a rectangle transform, so it is moved itself and the same object comes
  // back.
  RectTransform* moved = UtilityScript::Setparent2D(leafC, &a->GetTransform(), false, true);
  EXPECT_EQ(moved, &R(leafC));
  EXPECT_EQ(moved->Parent(), &a->GetTransform());
  ExpectStretched(*moved);
}

TEST_F(SceneObjectsTest, CopiesCarryComponentsSettingsAndInnerReferences) {
  // Recording starts before the copy is made, so that the warning about the kind without a copier
  // is caught.
  LogRecorder log;
  GameObject* item = Node("Item", c);
  R(item).SetAnchoredPosition({7, 8});
  item->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  GameObject* icon = Node("Icon", item);
  auto* image = icon->AddComponent<Image>();
  image->SetColor({1, 0, 0, 1});
  auto* button = item->AddComponent<Button>();
  // The button refers to a component on a child object, which makes it a reference inside the
  // copied subtree.
  button->SetTargetGraphic(image);
  // One counter per kind of listener tells afterwards which of them the copied button still
  // carries.
  int persistent = 0, runtime = 0;
  button->onClick.AddPersistentListener([&] { ++persistent; });
  button->onClick.AddListener([&] { ++runtime; });
  item->AddComponent<Uncopied>();  // no copier for it
  Node("Hidden", item)->SetActive(false);

  GameObject* copy = UtilityScript::InitstanceObj(item, false);
  ASSERT_NE(copy, item);
  EXPECT_EQ(copy->GetTransform().Parent(), nullptr) << "a copy starts at the scene root";
  EXPECT_EQ(R(copy).AnchoredPosition(), (Vector2{7, 8}));
  EXPECT_FLOAT_EQ(copy->GetComponent<CanvasGroup>()->Alpha(), 0.5f);
  // GetComponent adds what is missing, so getting a different Image does not yet prove a copy. The
  // red colour checked below does, as long as a newly added Image would not be red.
  Image* copiedImage = UtilityScript::GetComponent<Image>("Icon", &copy->GetTransform());
  EXPECT_NE(copiedImage, image);
  EXPECT_EQ(copiedImage->GetColor(), (Color{1, 0, 0, 1}));
  // The copied icon must end with a single renderer record, not one copied and another added along
  // with its Image.
  EXPECT_EQ(copiedImage->GetGameObject().GetComponents<CanvasRenderer>().size(), 1u);
  auto* copiedButton = copy->GetComponent<Button>();
  EXPECT_EQ(copiedButton->TargetGraphic(), copiedImage) << "inner references point into the copy";
  // The event is raised directly, so this part needs no event system or pointer.
  copiedButton->onClick.Invoke();
  EXPECT_EQ(persistent, 1);
  EXPECT_EQ(runtime, 0) << "run-time listeners stay with the original";
  EXPECT_FALSE(UtilityScript::GetSceneObject("Hidden", &copy->GetTransform())->ActiveSelf());
  EXPECT_EQ(copy->GetComponent<Uncopied>(), nullptr);
  // Counted before the second copy below, so it covers one copy of the item. The component is
  // dropped with a warning, and the rest is copied all the same.
  EXPECT_EQ(log.Count(LogType::Warning, "no copier"), 1);

  // The item sits at (7, 8); the reset has to act on the new copy and leave that position on the
  // item alone.
  GameObject* reset = UtilityScript::InitstanceObj(item, true);
  ExpectReset(reset->GetTransform());
  ExpectStretched(R(reset));
  EXPECT_EQ(R(item).AnchoredPosition(), (Vector2{7, 8})) << "the original is untouched";
}

class EventBindingTest : public ::testing::Test {
 protected:
  // The scripted clicks reach the controls through the event system, so it has to exist before a
  // test clicks.
  void SetUp() override { scene.AddEventSystem(); }
  // The control shares a 100 by 50 object with an image. Tests click at the same canvas point they
  // pass as `pos`, so controls in one test need positions that do not overlap.
  template <class T>
  T* Control(const std::string& name, Vector2 pos) {
    GameObject* go = scene.Rect(name, nullptr, pos, {100, 50});
    go->AddComponent<Image>();
    return go->AddComponent<T>();
  }
  void Click(Vector2 canvasPoint) { scene.Click(canvasPoint); }
  UiScene scene{800, 600};
};

TEST_F(EventBindingTest, RegisteringReplacesTheRunTimeListenerAndKeepsPersistentOnes) {
  auto* button = Control<Button>("Button", {-200, 0});
  std::vector<std::string> calls;
  button->onClick.AddPersistentListener([&] { calls.push_back("scene"); });
  // This listener was not added through RegisterBtn, yet the first registration must remove it
  // too; only the persistent one survives both calls.
  button->onClick.AddListener([&] { calls.push_back("old"); });
  UtilityScript::RegisterBtn(button, [&] { calls.push_back("first"); });
  UtilityScript::RegisterBtn(button, [&] { calls.push_back("second"); });
  Click({-200, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "second"}));

  auto* toggle = Control<Toggle>("Toggle", {200, 0});
  std::vector<bool> states;
  UtilityScript::RegisterToggle(toggle, [&](bool on) { states.push_back(on); });
  // The toggle starts off, so two clicks report on and then off.
  Click({200, 0});
  Click({200, 0});
  EXPECT_EQ(states, (std::vector<bool>{true, false}));

  auto* slider = Control<Slider>("Slider", {0, 200});
  std::vector<float> values;
  UtilityScript::RegisterSlider(slider, [&](float v) { values.push_back(v); });
  slider->SetValue(0.25f);
  // The registration with an empty action still removes the old listener, so 0.5 is not recorded.
  // Calling an empty std::function would throw, so the listener has to check for it.
  UtilityScript::RegisterSlider(slider, {});
  slider->SetValue(0.5f);  // an empty action: the listener does nothing
  EXPECT_EQ(values, (std::vector<float>{0.25f}));
  // The count is 1, not 0: even an empty action leaves one listener registered.
  EXPECT_EQ(slider->onValueChanged.RuntimeListenerCount(), 1);

  auto* field = Control<InputField>("Field", {0, -200});
  std::vector<std::string> texts;
  UtilityScript::RegisterInputFieldOnValueChangedEvent(&field->onValueChanged,
                                                       [&](const std::string& s) { texts.push_back("changed " + s); });
  // The function takes any text event, here the end of editing. Registering twice on it shows
  // replacement, and the value-changed event keeps its own listener.
  UtilityScript::RegisterInputFieldSubmitEvent(&field->onEndEdit,
                                               [&](const std::string& s) { texts.push_back("ended " + s); });
  UtilityScript::RegisterInputFieldSubmitEvent(&field->onEndEdit,
                                               [&](const std::string& s) { texts.push_back("ended again " + s); });
  field->SetText("hi");
  // SetText raises only the change event in this test; the end of editing is raised by hand.
  field->onEndEdit.Invoke("hi");
  EXPECT_EQ(texts, (std::vector<std::string>{"changed hi", "ended again hi"}));
}

// Unlike the Register functions, AddEventTriggerFun appends, so two entries of the same kind both
// run, in the order they were added.
TEST_F(EventBindingTest, EventTriggerEntriesAddUpAndBadKindsAreRefused) {
  auto* image = scene.Rect("Target", nullptr, {0, 0}, {100, 100})->AddComponent<Image>();
  auto* trigger = image->GetGameObject().AddComponent<EventTrigger>();
  std::vector<std::string> calls;
  UtilityScript::AddEventTriggerFun(trigger, 4, [&](BaseEventData&) { calls.push_back("click 1"); });
  UtilityScript::AddEventTriggerFun(trigger, 4, [&](BaseEventData& d) {
    // The cast shows that the action receives the event's real data object and not a bare base
    // object.
    calls.push_back(dynamic_cast<PointerEventData*>(&d) ? "click 2 with pointer data" : "click 2");
  });
  // Added last but expected first: a press comes before the click it completes, whatever the order
  // of the entries.
  UtilityScript::AddEventTriggerFun(trigger, 2, [&](BaseEventData&) { calls.push_back("down"); });
  LogRecorder log;
  // Kinds run from 0 to 16, so 17 is the first number past the end. It is logged and adds no
  // entry, which leaves the size at 3.
  UtilityScript::AddEventTriggerFun(trigger, 17, [&](BaseEventData&) { calls.push_back("never"); });
  EXPECT_EQ(trigger->triggers.size(), 3u);
  EXPECT_EQ(log.Count(LogType::Error, "17 is not an event kind"), 1);
  Click({0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "click 1", "click 2 with pointer data"}));
}

TEST_F(EventBindingTest, ScreenPointsAndImmediateLayout) {
  GameObject* panel = scene.Rect("Panel", nullptr, {100, 50}, {200, 200});
  // Starts at a value the conversion cannot produce here, so an untouched result would show.
  Vector2 local{-1, -1};
  // The panel is centred on canvas point (100, 50), so (130, 40) lies 30 to the right and 10
  // below: (30, -10) in its local space.
  UtilityScript::ScreenToRectPos(&R(panel), scene.Screen({130, 40}), nullptr, local);
  EXPECT_NEAR(local.x, 30, 1e-3f);
  EXPECT_NEAR(local.y, -10, 1e-3f);

  auto* text = scene.Rect("Label", panel, {0, 0}, {10, 40})->AddComponent<engine::Text>();
  text->SetFontSize(20);
  text->SetText("AAAA");
  auto* fitter = text->GetGameObject().AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  // Called on the panel, although the fitter sits on the label below it, so the rebuild has to
  // reach the children at once.
  UtilityScript::ImmediateReBuildUI(&R(panel));
  EXPECT_NEAR(R(&text->GetGameObject()).GetRect().width, text->PreferredWidth(), 1e-3f) << "without a frame";
  // The label started 10 wide. Were its preferred width also 10, the check above would pass
  // without any layout having run.
  EXPECT_GT(text->PreferredWidth(), 10);
}

// `alpha` is the argument passed to StrToColor; `expected` carries it as its own alpha, even where
// the text has one.
struct ColorCase {
  const char* text;
  float alpha;
  Color expected;
};

TEST(StrToColorTest, ParsesHtmlColoursAndReplacesTheAlpha) {
  tavrel::test::EngineHarness harness;
  // "80808040" has 80 hexadecimal, 128 of 255, in each colour channel; its own alpha 40 gives way
  // to 0.25. In the short form each digit is doubled, so "#00f" reads as 0000FF.
  const ColorCase cases[] = {
      {"FF0000", 0.5f, {1, 0, 0, 0.5f}}, {"#00FF00", 1, {0, 1, 0, 1}},
      {"#00f", 1, {0, 0, 1, 1}},         {"80808040", 0.25f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 0.25f}},
      {"#fff8", 1, {1, 1, 1, 1}},
  };
  // The channels come from a division by 255 and get a tolerance; the alpha is handed through and
  // must match exactly.
  for (const ColorCase& c : cases) {
    const Color got = UtilityScript::StrToColor(c.text, c.alpha);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.text;
    EXPECT_NEAR(got.g, c.expected.g, 1e-6f) << c.text;
    EXPECT_NEAR(got.b, c.expected.b, 1e-6f) << c.text;
    EXPECT_EQ(got.a, c.expected.a) << c.text;
  }
  LogRecorder log;
  // Among these are a letter outside the hexadecimal digits, a length that no form has, and a "#"
  // that is not in front. Each reads as black but still takes the alpha asked for.
  for (const char* bad : {"GG0000", "#12345", "", "12#345"}) {
    EXPECT_EQ(UtilityScript::StrToColor(bad, 0.75f), (Color{0, 0, 0, 0.75f})) << bad;
  }
  // One message per refused text, logged as a warning and not as an error.
  EXPECT_EQ(log.Count(LogType::Warning, "is not an HTML colour"), 4);
}

}  // namespace
