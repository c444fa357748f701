// An open dropdown drawn offscreen at 640x360 and compared with its reviewed reference: the
// caption showing the chosen option, the list below it with the chosen item checked (and
// selected, tinted), the pointer resting on the last item, over a panel that the list covers.
#include <gtest/gtest.h>

#include <memory>

#include "ImageReference_test.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PngBackend.h"
#include "engine/src/ui/DropdownTestParts.h"

using namespace engine;

TEST(DropdownImage, AnOpenDropdown) {
  tavrel::test::UiScene scene(640, 360);
  scene.AddEventSystem();
  scene.Add<Image>("Panel", {0, -40}, {560, 200})->SetColor({0.25f, 0.3f, 0.4f, 1});
  tavrel::test::DropdownParts parts = tavrel::test::MakeDropdown(scene, {0, 100}, {"Easy", "Normal", "Hard"});
  parts.dropdown->SetValue(1);
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  scene.Input().MoveMouse(scene.Screen(parts.ItemPoint(2)));  // the pointer resting on the last item
  scene.Step();

  tavrel::test::TempDir out;
  auto* png = static_cast<PngBackend*>(scene.harness.Engine().AddSystem(std::make_unique<PngBackend>(out.Str(), 1)));
  scene.Step();
  tavrel::imagetest::ExpectLooksLikeReference(ImageCodec::ReadFile(png->LastWritten()), "dropdown");
}
