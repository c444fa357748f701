// The effect camera host: the render texture made once on first use, the camera pointed at
// it with a transparent clear, the latest instance winning, and asking with none.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/CameraTarget.h"
#include "engine/ui/RawImage.h"
#include "ui/CustomEFParent.h"

using namespace engine;
using Tavrel::CustomEFParent;
using tavrel::test::LogRecorder;

namespace {

// Adding the component runs Awake, so the host made last is the current one. The camera is
// assigned after that, which is early enough because the set-up waits for the first Instance call.
CustomEFParent* MakeHost(const char* name, Camera* camera) {
  auto* host = GameObject::Create(name)->AddComponent<CustomEFParent>();
  host->mCamera = camera;
  return host;
}

}  // namespace

TEST(CustomEFParentTest, FirstUseMakesOneTransparentRenderTargetForTheCamera) {
  tavrel::test::EngineHarness harness;
  auto* camera = GameObject::Create("EFCamera")->AddComponent<Camera>();
  camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  CustomEFParent* host = MakeHost("EFParent", camera);
  // Read from the host directly, as going through Instance would already make the texture.
  EXPECT_EQ(host->mRenderTexture(), nullptr) << "nothing is made before the first use";

  ASSERT_EQ(CustomEFParent::Instance(), host);
  const auto texture = host->mRenderTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(CustomEFParent::Instance()->mRenderTexture(), texture) << "asked twice, made once";
  EXPECT_EQ(texture->Width(), 1024);
  EXPECT_EQ(texture->Height(), 1024);
  EXPECT_EQ(texture->DepthBits(), 16);
  EXPECT_EQ(texture->ColorFormat(), RenderTextureFormat::ARGB32);
  EXPECT_EQ(texture->AntiAliasing(), 8);
  // Index 3 is the alpha of the first pixel.
  EXPECT_EQ(texture->Pixels().at(3), 0) << "transparent until something is drawn";

  const CameraTarget* target = CameraTarget::Find(*camera);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->targetTexture, texture);
  EXPECT_EQ(target->clearFlags, CameraClearFlags::SolidColor);
  // Only the alpha changes, from 1 to 0; the colour set above stays.
  EXPECT_EQ(camera->backgroundColor, (Color{0.2f, 0.4f, 0.6f, 0}));

  auto* view = GameObject::Create("view")->AddComponent<RawImage>();  // shown inside the interface
  view->SetTexture(texture);
  EXPECT_EQ(view->MainTexture().get(), texture.get());
}

TEST(CustomEFParentTest, TheLatestInstanceWinsAndNoneGivesNull) {
  tavrel::test::EngineHarness harness;
  LogRecorder log;
  // The instance handle is static and outlives each test, so this also shows that a host from an
  // earlier test is no longer returned.
  EXPECT_EQ(CustomEFParent::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogType::Warning, "no effect camera host"), 1);

  CustomEFParent* first = MakeHost("first", nullptr);
  ASSERT_EQ(CustomEFParent::Instance(), first);
  // The set-up makes the texture before it looks for the camera, so the error and the texture come
  // together.
  EXPECT_NE(first->mRenderTexture(), nullptr) << "the texture is made without a camera too";
  EXPECT_EQ(log.Count(LogType::Error, "CustomEFParent on \"first\" has no camera"), 1);

  CustomEFParent* second = MakeHost("second", nullptr);
  EXPECT_EQ(CustomEFParent::Instance(), second);
  GameObject::DestroyImmediate(&second->GetGameObject());
  // The first host still exists, but Instance doesn't fall back to it: the handle holds the latest
  // host only.
  EXPECT_EQ(CustomEFParent::Instance(), nullptr) << "a destroyed host is gone";
}
