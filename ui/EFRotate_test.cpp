// Turning by a fixed step a frame, about the object's own axes.
#include <gtest/gtest.h>

#include "engine/src/ui/UiTestScene.h"
#include "ui/EFRotate.h"

using namespace engine;
using Tavrel::EFRotate;

TEST(EFRotateTest, TurnsByTheStepEveryFrameAboutItsOwnAxes) {
  tavrel::test::EngineHarness harness;
  auto* spin = GameObject::Create("spin")->AddComponent<EFRotate>();
  spin->Eulers = {0, 0, 1};
  spin->speed = 2;
  harness.StepFrames(3, 0.5);  // the step does not depend on the frame time
  EXPECT_NEAR(spin->GetTransform().LocalEulerAngles().z, 6, 1e-3);

  // Turned a quarter about y first, its own z axis lies along the world's x axis: a quarter
  // turn about it takes its up axis to the world's +z (about the world's z it would go to -x).
  auto* tilted = GameObject::Create("tilted")->AddComponent<EFRotate>();
  tilted->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  tilted->Eulers = {0, 0, 45};
  tilted->speed = 1;
  harness.StepFrames(2, 1.0 / 60);
  const Vector3 up = tilted->GetTransform().Rotation() * Vector3{0, 1, 0};
  EXPECT_NEAR(up.x, 0, 1e-5);
  EXPECT_NEAR(up.y, 0, 1e-5);
  EXPECT_NEAR(up.z, 1, 1e-5);
}
