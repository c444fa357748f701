// The start-up screens drawn offscreen at 1280x720 and compared with their reviewed reference
// pictures: the consent screen of a first start, the update screen part-way through a
// download (each file held at half by the server), and the size prompt of platform code 2.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageReference_test.h"
#include "host/UpdateScreenTestWorld.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PngBackend.h"
#include "engine/ui/Slider.h"

using tavrel::screentest::HeldContentServer;
using tavrel::screentest::ScreenWorld;

namespace {

// Restarts the dots and draws the frame a fixed time later, so the picture does not depend on
// the frame the network answered in.
engine::RgbaImage Draw(ScreenWorld& w) {
  w.screen->_ToggleDianAim(w.Find("ChildObj/Launcher/DesText/Dian")->ActiveSelf());
  w.Step(30);
  tavrel::test::TempDir out;
  auto* png = static_cast<engine::PngBackend*>(w.harness.Engine().AddSystem(std::make_unique<engine::PngBackend>(out.Str(), 1)));
  w.Step(1);
  return engine::ImageCodec::ReadFile(png->LastWritten());
}

const std::map<std::string, std::string> kFiles = {{"1003/10031", std::string(2'400'000, 'a')}, {"1003/10032", std::string(1'300'000, 'b')}};

}  // namespace

TEST(ScreensImage, TheConsentScreenOfAFirstStart) {
  ScreenWorld w(1, 1280, 720, false);
  w.ShowAndStart();
  ASSERT_TRUE(w.Shown("ObjPopup/AgreeMentPanel/Popup2"));
  tavrel::imagetest::ExpectLooksLikeReference(Draw(w), "consent");
}

TEST(ScreensImage, TheUpdateScreenMidDownload) {
  HeldContentServer content(kFiles, 0.5);
  ScreenWorld w(1, 1280, 720, true, content.Base());
  HeldContentServer::PackInner(w.harness);
  w.ShowAndStart();
  auto* bar = w.Find("ChildObj/Launcher/Loading_Bg/Slider")->GetComponent<engine::Slider>();
  ASSERT_TRUE(tavrel::test::web::StepUntil(w.harness.Engine(), [&] { return bar->Value() >= 0.499f; })) << bar->Value();
  tavrel::imagetest::ExpectLooksLikeReference(Draw(w), "download");
  content.server.Release();
}

TEST(ScreensImage, TheSizePrompt) {
  HeldContentServer content(kFiles, 0.5, "IOS");
  ScreenWorld w(2, 1280, 720, true, content.Base());
  HeldContentServer::PackInner(w.harness);
  w.ShowAndStart();
  ASSERT_TRUE(tavrel::test::web::StepUntil(w.harness.Engine(), [&] { return w.Shown("ObjPopup/DownloadPopup/Bg/ConfirmBtn"); }));
  tavrel::imagetest::ExpectLooksLikeReference(Draw(w), "size_prompt");
}
