// The log file's upload as the game layer asks for it: names the object store cannot take
// fail in the layer with a clear exception; a good one sends the collector's file to the
// object store on a worker and then runs the layer's action on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HotFixTestSupport.h"
#include "S3rverServer.h"
#include "TestSupport.h"
#include "engine/web/BlockingClient.h"
#include "services/ObjectStorageAPI.h"
#include "settings/DeploymentSettings.h"

using namespace tavrel::hosttest;

namespace {

std::vector<std::string> UploadLines(const tavrel::test::LogRecorder& log) {
  std::vector<std::string> lines;
  for (const auto& entry : log.Entries())
    if (entry.message.rfind("upload: ", 0) == 0) lines.push_back(entry.message.substr(8));
  return lines;
}

}  // namespace

TEST(HostApiLogUpload, BadNamesFailInTheLayerAndTheLogGoesUpOnAWorkerWithItsActionOnTheMainThread) {
  tavrel::test::S3rverServer store("tavrel-logs");
  tavrel::test::LogRecorder log;
  HostWorld world;
  Common::DeploymentSettings settings = Common::DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml");
  settings.objectStorageEndpoint = store.Endpoint();
  settings.objectStorageBucket = store.Bucket();
  Common::DeploymentSettings::SetCurrent(std::move(settings));
  Tavrel::ObjectStorageAPI::ResetClient();
  HostWorld::PlaceLayer("LogUploadProbe", world.PackageFolder());
  world.Boot(Tavrel::HostSceneSettings{.mIsLog = true});
  world.ContentIsCurrent();
  ASSERT_TRUE(world.StepUntilStarted());
  ASSERT_TRUE(world.StepUntil([&] { return UploadLines(log).size() >= 7; })) << store.Output();
  EXPECT_EQ(UploadLines(log), (std::vector<std::string>{
                                  "the log line to find",
                                  "bad null: System.ArgumentNullException",
                                  "bad : System.ArgumentException",
                                  "bad 1025 bytes: System.ArgumentException",
                                  "bad logs/a\\nb.txt: System.ArgumentException",
                                  "bad logs/\\x7f: System.ArgumentException",
                                  "done on the main thread",
                              }));
  std::vector<uint8_t> body;
  const auto got = engine::web::BlockingClient().Get({.url = store.ObjectUrl("logs/probe.txt")}, body);
  ASSERT_EQ(got.error, "") << store.Output();
  EXPECT_NE(std::string(body.begin(), body.end()).find("upload: the log line to find"), std::string::npos);
  Tavrel::ObjectStorageAPI::ResetClient();
}
