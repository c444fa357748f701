// Copies of objects that carry the app's interface components: every setting arrives, the
// copy owns its colours, and nothing is left out with a warning; a fade group's copy takes
// over its state, effects point at their own copied objects, extended controls stay extended.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/Camera.h"
#include "engine/ui/Image.h"
#include "ui/ButtonExtend.h"
#include "ui/ButtonExtend2.h"
#include "ui/CanvasGroupNew.h"
#include "ui/CustomEFParent.h"
#include "ui/EFDelay.h"
#include "ui/EFRotate.h"
#include "ui/GradientUI.h"
#include "ui/GradientUI2.h"
#include "ui/GraphicExtend.h"
#include "ui/InputFieldEx.h"
#include "ui/OutlineExtend.h"
#include "ui/SliderExtend.h"
#include "ui/TextExtend.h"
#include "ui/ToggleExtend.h"
#include "ui/UI_InterfaceExtend.h"
#include "ui/UiPerspFx.h"

using namespace engine;
using namespace Tavrel;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

// Puts five effects on one object and copies it once. Settings are compared by value, while the
// gradient and the colour list must also be different objects from the original's.
TEST(UiCopiers, ACopyKeepsEveryEffectsSettingsAndOwnsItsColours) {
  UiScene scene;
  LogRecorder log;
  GameObject* title = scene.Rect("Title", scene.canvasObject, {0, 0}, {200, 40});
  title->AddComponent<Text>()->SetText("Round 1");
  auto* g1 = title->AddComponent<GradientUI>();
  g1->GradientType = GradientUI::Type::Horizontal;
  g1->Offset = 0.25f;
  g1->gradient = std::make_shared<Gradient>(std::vector<GradientColorKey>{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}},
                                            std::vector<GradientAlphaKey>{{1, 0}});
  auto* g2 = title->AddComponent<GradientUI2>();
  g2->SetGradientDir(GradientUI2::EGradientDir::RightToLeft);
  g2->SetColorArray(std::make_shared<std::vector<Color32>>(std::vector<Color32>{{255, 0, 0, 255}, {0, 255, 0, 255}}));
  auto* outline = title->AddComponent<OutlineExtend>();
  outline->SetEffectDistance({3, -3});
  outline->SetEffectColor({0, 0, 0, 0.5f});
  auto* spacing = title->AddComponent<TextExtend>();
  // 7 and 12 differ from the defaults 3 and 20, so a copier that did nothing would be noticed.
  spacing->fSpacing = 7;
  spacing->RowWordCount = 12;
  auto* persp = title->AddComponent<UiPerspectiveFx>();
  persp->subdivision = 5;
  persp->perspectiveScale = 0.5f;
  persp->alwaysRefresh = false;
  // The app's copier doesn't touch the enabled flag, so the check at the end shows that the
  // engine's copy carries it over.
  persp->SetEnabled(false);
  scene.harness.StepFrames(1, 0.1);

  GameObject* copy = SceneObjectCopy::Copy(*title);
  EXPECT_EQ(log.Count(LogType::Warning), 0) << "every kind has its copier";
  const auto* c1 = copy->GetComponent<GradientUI>();
  const auto* c2 = copy->GetComponent<GradientUI2>();
  const auto* co = copy->GetComponent<OutlineExtend>();
  const auto* cs = copy->GetComponent<TextExtend>();
  const auto* cp = copy->GetComponent<UiPerspectiveFx>();
  // Stops the test here if a component is missing, before the checks below follow a null pointer.
  ASSERT_TRUE(c1 && c2 && co && cs && cp);
  EXPECT_EQ(c1->GradientType, GradientUI::Type::Horizontal);
  EXPECT_EQ(c1->Offset, 0.25f);
  ASSERT_NE(c1->gradient, nullptr);
  // Both checks are needed: a shared gradient would give equal colours too, but a change to one
  // title would then show on the other.
  EXPECT_NE(c1->gradient, g1->gradient) << "a gradient of its own";
  EXPECT_EQ(c1->gradient->Evaluate(0.5f), g1->gradient->Evaluate(0.5f));
  EXPECT_EQ(c2->GradientDir(), GradientUI2::EGradientDir::RightToLeft);
  ASSERT_NE(c2->ColorArray(), nullptr);
  EXPECT_NE(c2->ColorArray(), g2->ColorArray()) << "a colour list of its own";
  EXPECT_EQ(c2->ColorArray()->size(), 2u);
  EXPECT_EQ(co->EffectDistance(), (Vector2{3, -3}));
  EXPECT_EQ(co->EffectColor(), outline->EffectColor()) << "as it is now (its fade-in may be under way)";
  EXPECT_EQ(cs->fSpacing, 7);
  EXPECT_EQ(cs->RowWordCount, 12);
  EXPECT_EQ(cp->subdivision, 5);
  EXPECT_EQ(cp->perspectiveScale, 0.5f);
  EXPECT_FALSE(cp->alwaysRefresh);
  EXPECT_FALSE(cp->Enabled());
}

// Copies a group that is already switched off. At that moment button and label both have their
// raycast target off, so the flags alone can't tell which one to turn on again; the copy needs the
// original's record of it, moved over to the copied graphics.
TEST(UiCopiers, AFadeGroupsCopyTakesOverItsStateAndCanGiveItsOwnHitsBack) {
  UiScene scene;
  LogRecorder log;
  GameObject* panel = scene.Rect("Panel", nullptr, {0, 0}, {400, 300});
  auto* button = scene.Add<Image>("Button", {0, 0}, {100, 40}, panel);
  auto* label = scene.Add<Text>("Label", {0, 60}, {100, 40}, panel);
  // Turned off before the group is added, so the group doesn't take the label for a pointer
  // target.
  label->SetRaycastTarget(false);
  auto* group = panel->AddComponent<CanvasGroupNew>();
  scene.Step();
  group->InteractableSet(false);
  group->CrossFadeAlpha(0.25f);

  GameObject* copy = SceneObjectCopy::Copy(*panel);
  scene.Step();
  EXPECT_EQ(log.Count(LogType::Warning), 0);
  auto* copied = copy->GetComponent<CanvasGroupNew>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->mInteractable());
  EXPECT_EQ(copied->mAlpha(), 0.25f);
  auto* copiedButton = copy->GetTransform().Find("Button")->GetGameObject().GetComponent<Image>();
  auto* copiedLabel = copy->GetTransform().Find("Label")->GetGameObject().GetComponent<Text>();
  ASSERT_TRUE(copiedButton && copiedLabel);
  // The record has to name the copied button; one that still named the original's would leave the
  // copy unable to restore its own.
  EXPECT_TRUE(copied->IsRecorded(*copiedButton));
  EXPECT_FALSE(copiedButton->RaycastTarget());

  // The button was a pointer target before the original turned it off: the copy knows that.
  copied->InteractableSet(true);
  // Turning hits back on restores just what was recorded: the button becomes a target again and
  // the label stays off.
  EXPECT_TRUE(copiedButton->RaycastTarget());
  EXPECT_FALSE(copiedLabel->RaycastTarget()) << "never a pointer target";
  EXPECT_FALSE(button->RaycastTarget()) << "the original's own graphics are its own";
}

// Covers both kinds of reference. Spark and the camera lie under Fx, so the copy must point at
// their copies; Outside is not copied, so the copy keeps pointing at the original object.
TEST(UiCopiers, EffectsInACopyPointAtTheCopiedObjects) {
  UiScene scene;
  LogRecorder log;
  GameObject* fx = scene.Rect("Fx", nullptr, {0, 0}, {100, 100});
  GameObject* spark = scene.Rect("Spark", fx, {0, 0}, {10, 10});
  GameObject* outside = scene.Rect("Outside", nullptr, {0, 0}, {10, 10});
  auto* delay = fx->AddComponent<EFDelay>();
  // The order matters for the checks below: item 0 is Spark with 0.5 s, item 1 is Outside with 2
  // s.
  for (auto [obj, delayTime] : {std::pair{spark, 0.5f}, std::pair{outside, 2.0f}}) {
    EFDelayItem item;
    item.mObj = &obj->GetTransform();
    item.mDelayTimes = delayTime;
    delay->mEFDelayItems.push_back(item);
  }
  auto* rotate = fx->AddComponent<EFRotate>();
  rotate->speed = 2;
  rotate->Eulers = {0, 0, 45};
  GameObject* cameraObject = GameObject::Create("FxCamera");
  // Puts the camera inside the copied tree; outside it, the map would give back the original
  // camera.
  cameraObject->GetTransform().SetParent(&fx->GetTransform(), false);
  auto* camera = cameraObject->AddComponent<Camera>();
  fx->AddComponent<CustomEFParent>()->mCamera = camera;
  // 150 steps in 2.5 s are 60 a second. That is past the longer delay of 2 s, so Spark is shown
  // again when the copy is made.
  scene.Step(150);  // 2.5 s: the original's run is over

  GameObject* copy = SceneObjectCopy::Copy(*fx);
  EXPECT_EQ(log.Count(LogType::Warning), 0);
  const auto* cd = copy->GetComponent<EFDelay>();
  const auto* cr = copy->GetComponent<EFRotate>();
  const auto* ce = copy->GetComponent<CustomEFParent>();
  ASSERT_TRUE(cd && cr && ce);
  Transform* copiedSpark = copy->GetTransform().Find("Spark");
  ASSERT_EQ(cd->mEFDelayItems.size(), 2u);
  EXPECT_EQ(cd->mEFDelayItems[0].mObj.Get(), copiedSpark);
  EXPECT_EQ(cd->mEFDelayItems[0].mDelayTimes, 0.5f);
  EXPECT_EQ(cd->mEFDelayItems[1].mObj.Get(), &outside->GetTransform()) << "outside the copy: the same object";
  EXPECT_EQ(cr->speed, 2);
  EXPECT_EQ(cr->Eulers, (Vector3{0, 0, 45}));
  EXPECT_EQ(ce->mCamera.Get(), copy->GetTransform().Find("FxCamera")->GetGameObject().GetComponent<Camera>());

  // The copy runs its own sequence from its start.
  scene.Step(1);
  // Hidden after one frame, although the original's sequence had ended: the items are copied, the
  // progress is not.
  EXPECT_FALSE(copiedSpark->GetGameObject().ActiveSelf());
  EXPECT_TRUE(spark->ActiveSelf()) << "the original's object stays shown";
  // 30 steps at 60 a second are 0.5 s, which is Spark's delay, so its copy appears now.
  scene.Step(30);  // half a second
  EXPECT_TRUE(copiedSpark->GetGameObject().ActiveSelf());
}

// Checks settings from two sources: those of the engine control, which come through
// RegisterDerived's base type, and those added by the extension, such as IsSendCallBack. Actions
// are the exception and must arrive empty.
TEST(UiCopiers, ExtendedControlsStayExtendedWithTheirControlsSettings) {
  UiScene scene;
  LogRecorder log;
  GameObject* panel = scene.Rect("Panel", nullptr, {0, 0}, {400, 300});
  auto* b1 = scene.Add<ButtonExtend>("B1", {0, 0}, {10, 10}, panel);
  b1->SetInteractable(false);
  // An empty lambda will do, since the check is whether the copy's action is assigned, not what it
  // does.
  b1->AC_OnPointerEnter = [] {};
  auto* b2 = scene.Add<ButtonExtend2>("B2", {0, 0}, {10, 10}, panel);
  // The graphic is on the button's own object, so the copy has to refer to the image on the copied
  // button.
  b2->SetTargetGraphic(b2->GetGameObject().AddComponent<Image>());
  auto* toggle = scene.Add<ToggleExtend>("T", {0, 0}, {10, 10}, panel);
  toggle->SetIsOnWithoutNotify(false);
  auto* slider = scene.Add<SliderExtend>("S", {0, 0}, {100, 10}, panel);
  GameObject* fill = scene.Rect("Fill", &slider->GetGameObject(), {0, 0}, {10, 10});
  slider->SetFillRect(static_cast<RectTransform*>(&fill->GetTransform()));
  // The maximum is raised first so that the value 7 lies within the range when it is set.
  slider->SetMaxValue(10);
  slider->SetValueWithoutNotify(7);
  slider->IsSendCallBack = true;
  auto* field = scene.Add<InputFieldEx>("F", {0, 0}, {300, 50}, panel);
  field->SetTextComponent(scene.Add<Text>("Text", {0, 0}, {280, 40}, &field->GetGameObject()));
  field->SetTextWithoutNotify("hello");
  auto* hitArea = scene.Add<GraphicExtend>("Hit", {0, 0}, {50, 50}, panel);
  hitArea->SetColor({0, 0, 0, 0});
  hitArea->SetRaycastTarget(false);
  // Shares its object with the hit graphic, so that one copied child has to bring both components
  // along.
  hitArea->GetGameObject().AddComponent<UI_InterfaceExtend>()->AC_Drag = [](PointerEventData&) {};
  scene.Step();

  GameObject* copy = SceneObjectCopy::Copy(*panel);
  scene.Step();
  EXPECT_EQ(log.Count(LogType::Warning), 0);
  // The return type is spelled out because a lambda without it would return the GameObject by
  // value.
  auto child = [&](const char* name) -> GameObject& { return copy->GetTransform().Find(name)->GetGameObject(); };
  auto* c1 = child("B1").GetComponent<ButtonExtend>();
  auto* c2 = child("B2").GetComponent<ButtonExtend2>();
  auto* ct = child("T").GetComponent<ToggleExtend>();
  auto* cs = child("S").GetComponent<SliderExtend>();
  auto* cf = child("F").GetComponent<InputFieldEx>();
  auto* ch = child("Hit").GetComponent<GraphicExtend>();
  auto* cr = child("Hit").GetComponent<UI_InterfaceExtend>();
  ASSERT_TRUE(c1 && c2 && ct && cs && cf && ch && cr);
  EXPECT_EQ(ch->GetColor(), (Color{0, 0, 0, 0}));
  EXPECT_FALSE(ch->RaycastTarget());
  EXPECT_FALSE(cr->AC_Drag);
  EXPECT_FALSE(c1->Interactable());
  EXPECT_FALSE(c1->AC_OnPointerEnter) << "the owner's action stays with the original";
  EXPECT_EQ(c2->TargetGraphic(), child("B2").GetComponent<Image>());
  EXPECT_FALSE(ct->IsOn());
  EXPECT_EQ(cs->Value(), 7);
  EXPECT_TRUE(cs->IsSendCallBack);
  // Compared with the Fill below the copied slider, so a reference left on the original's would
  // fail.
  EXPECT_EQ(cs->FillRect(), &child("S").GetTransform().Find("Fill")->GetGameObject().GetTransform());
  EXPECT_EQ(cf->GetText(), "hello");
  EXPECT_EQ(cf->TextComponent(), child("F").GetTransform().Find("Text")->GetGameObject().GetComponent<Text>());
  ASSERT_NE(cf->DisplayText(), nullptr);
  // The display text must hang below the copied field, not below the original one.
  EXPECT_EQ(&cf->DisplayText()->GetTransform().Parent()->GetGameObject(), &child("F"));
  int displays = 0;
  // "Text2" is the name of the field's display object. The original's is copied with the tree, so
  // a copied field that made another would bring the count to 2.
  for (Transform* t : child("F").GetTransform().Children()) displays += t->GetGameObject().Name() == "Text2";
  EXPECT_EQ(displays, 1) << "the copied display is reused, not doubled";
}
