// Scroll views dragged and scrolled by scripted input, stepped by exact frame times: clamped
// and elastic edges, inertia, the normalised position.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

// The cast is unchecked, so pass only objects that have a RectTransform.
RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

// A 400x300 view with a vertical list 1000 high, its top at the view's top.
class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddEventSystem();
    GameObject* view = scene.Rect("ScrollView", nullptr, {0, 0}, {400, 300});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    GameObject* c = scene.Rect("Content", view, {0, 0}, {0, 1000}, {0, 1});
    R(c).SetAnchorMax({1, 1});
    // With pivot and anchors at the top, an anchored y of 0 shows the top of the list and 1000 -
    // 300 = 700 shows the bottom.
    R(c).SetPivot({0.5f, 1});
    content = &R(c);
    scroll->content = content;
    scroll->horizontal = false;
    scroll->onValueChanged.AddListener([this](Vector2 p) { positions.push_back(p.y); });
    // This step lets the ScrollRect record its first state, which raises no event, so the tests'
    // own movements are the ones reported.
    scene.Step();
  }
  // Presses at fromY and moves to toY in equal steps, one per frame; Drag(0, 350, 5) moves 70 a
  // frame. The button stays down, so a test can look at the held state before it calls Release.
  void Drag(float fromY, float toY, int frames) {
    scene.Input().MoveMouse(scene.Screen({0, fromY}));
    scene.Input().PressMouse(0);
    scene.Step();
    for (int i = 1; i <= frames; ++i) {
      scene.Input().MoveMouse(scene.Screen({0, fromY + (toY - fromY) * static_cast<float>(i) / static_cast<float>(frames)}));
      scene.Step();
    }
  }
  void Release() {
    scene.Input().ReleaseMouse(0);
    scene.Step();
  }
  float Y() const { return content->AnchoredPosition().y; }

  UiScene scene;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<float> positions;
};

}  // namespace

TEST_F(ScrollTest, DragMovesTheContentAndReportsTheNormalisedPosition) {
  scroll->inertia = false;
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f) << "the top is in view";
  Drag(0, 350, 5);
  Release();
  EXPECT_NEAR(Y(), 350, 1e-3);
  // Of the 700 hidden units 350 are scrolled past, which leaves 0.5.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 350.0f / 700.0f, 1e-4);
  ASSERT_FALSE(positions.empty());
  EXPECT_NEAR(positions.back(), 0.5f, 1e-4);
  scene.Step(3);
  EXPECT_NEAR(Y(), 350, 1e-3) << "without inertia it stays where it was let go";

  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(Y(), 700, 1e-3) << "the bottom in view";
}

TEST_F(ScrollTest, ClampedContentStopsAtTheEdges) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->inertia = false;
  Drag(0, -200, 4);  // pulling down at the top
  EXPECT_NEAR(Y(), 0, 1e-3);
  Release();
  // The pointer travels 1500, far more than the 700 available, so the far edge must stop the
  // content.
  Drag(-100, 1400, 4);
  EXPECT_NEAR(Y(), 700, 1e-3);
  Release();
}

TEST_F(ScrollTest, ElasticEdgeGivesLessAndSpringsBack) {
  scroll->inertia = false;
  Drag(0, -200, 4);
  // Read while the button is still held, since the spring starts only after the release. The
  // rubber formula gives about -80 for this pull of 200.
  const float pulled = Y();
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -200) << "past the edge it follows the pointer less and less";
  Release();
  float last = Y();
  for (int i = 0; i < 30; ++i) {
    scene.Step();
    // Moving back means rising from a negative y towards 0, so each frame must be at least as high
    // as the last, within the tolerance.
    EXPECT_GE(Y(), last - 1e-3) << "it moves back without overshoot, frame " << i;
    last = Y();
  }
  EXPECT_NEAR(Y(), 0, 0.5);
}

TEST_F(ScrollTest, InertiaGlidesOnAndSlowsDown) {
  // Inertia is left at its default here, unlike in the drag tests above; the velocity gathered
  // during these frames drives the glide.
  Drag(0, 200, 4);  // 50 units a frame at 60 frames a second
  Release();
  const float released = Y();
  scene.Step();
  const float first = Y() - released;
  EXPECT_GT(first, 0) << "it keeps moving after the release";
  float previous = Y();
  float step = first;
  for (int i = 0; i < 20; ++i) {
    scene.Step();
    const float d = Y() - previous;
    // Each frame multiplies the speed by the same factor below one, so with equal frame times no
    // step may be longer than the one before.
    EXPECT_LE(d, step + 1e-4) << "and slows down";
    step = d;
    previous = Y();
  }
  EXPECT_LT(step, first);
}

TEST_F(ScrollTest, WheelScrollsBySensitivity) {
  scroll->scrollSensitivity = 30;
  scene.Input().MoveMouse(scene.Screen({0, 0}));
  scene.Input().ScrollMouse({0, -2});  // turned down: the list moves up
  scene.Step();
  // The wheel's -2 is negated to 2 and multiplied by the sensitivity of 30, which gives 60.
  EXPECT_NEAR(Y(), 60, 1e-3);
}
