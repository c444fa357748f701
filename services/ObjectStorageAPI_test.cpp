// Uploads against a real S3-compatible peer (s3rver), and the faults a real store does not
// give on demand from the in-process fault server. Every attempt must end with its log line,
// run OnException where the put was started, throw nothing, and never log a setting.
#include "services/ObjectStorageAPI.h"

#include <gtest/gtest.h>

#include <atomic>

#include "FaultServer.h"
#include "NginxServer.h"
#include "S3rverServer.h"
#include "TestSupport.h"
#include "engine/Log.h"
#include "engine/web/BlockingClient.h"
#include "services/LogCollector.h"
#include "settings/DeploymentSettings.h"

namespace Tavrel {
namespace {

using engine::LogType;
using tavrel::test::EngineHarness;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::S3rverServer;

constexpr const char* kBucket = "tavrel-test-logs";
const std::string kKeyId = "K3yIdOnlyForThisTest0123";          // 24 letters and digits
const std::string kSecret = "S3cretOnlyForThisTest0123456789";  // 30 (and one)
// The peer knows one key id (and takes any secret).
const std::string kPeerKeyId = "S3RVER";

// Puts the connection settings in force for the uploads that follow.
void UseStore(const std::string& endpoint, const std::string& bucket = kBucket, const std::string& keyId = kKeyId) {
  Common::DeploymentSettings settings = Common::DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml");
  settings.objectStorageEndpoint = endpoint;
  settings.objectStorageBucket = bucket;
  settings.objectStorageAccessKeyId = Common::Secret(keyId);
  settings.objectStorageAccessKeySecret = Common::Secret(kSecret);
  Common::DeploymentSettings::SetCurrent(std::move(settings));
  ObjectStorageAPI::ResetClient();
}

class ObjectStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectStorageAPI::OnException = [this] { ++onException_; };
    ObjectStorageAPI::SetTimeouts({.connectSeconds = 5, .stallSeconds = 1, .totalSeconds = 4});
    // Bytes a text-mode or truncating reader would spoil.
    content_ = std::string("Log: 第一行\n\n") + std::string("\0\r\n\xff", 4) + std::string(70000, 'z');
    file_ = harness_.Persistent().Write("upload.txt", content_).string();
  }
  void TearDown() override { ObjectStorageAPI::OnException = nullptr; }

  engine::web::BlockingClient::Result Fetch(const std::string& url, std::vector<uint8_t>& body) {
    engine::web::BlockingClient client;
    return client.Get({.url = url}, body);
  }

  EngineHarness harness_;
  LogRecorder log_;
  std::atomic<int> onException_{0};
  std::string content_;
  std::string file_;
};

TEST_F(ObjectStorageTest, AsyncPutStoresTheFileWithItsMetadata) {
  S3rverServer store(kBucket);
  UseStore(store.Endpoint(), kBucket, kPeerKeyId);
  EXPECT_NO_THROW(ObjectStorageAPI::AsyncPutObject(file_, "logs/user 1/MK_log.txt"));
  EXPECT_EQ(log_.Count(LogType::Log, "Log异步上传成功"), 1) << store.Output();
  EXPECT_EQ(log_.Count(LogType::Error), 0);
  EXPECT_EQ(onException_.load(), 1) << "the action has run when the call returns";

  std::vector<uint8_t> body;
  const auto got = Fetch(store.ObjectUrl("logs/user%201/MK_log.txt"), body);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(std::string(body.begin(), body.end()), content_);
  EXPECT_EQ(got.Header("x-amz-meta-mykey1"), "myval1");
  EXPECT_EQ(got.Header("x-amz-meta-mykey2"), "myval2");
  EXPECT_EQ(got.Header("Cache-Control"), "No-Cache");
  EXPECT_EQ(got.Header("Content-Type"), "text/txt");
}

TEST_F(ObjectStorageTest, SyncUploadStoresTheFilePlainly) {
  S3rverServer store(kBucket);
  UseStore(store.Endpoint(), kBucket, kPeerKeyId);
  EXPECT_NO_THROW(ObjectStorageAPI::SyncUpload(file_, "MK_log.txt"));
  EXPECT_EQ(log_.Count(LogType::Log, "Log同步上传成功"), 1) << store.Output();
  EXPECT_EQ(onException_.load(), 1);
  std::vector<uint8_t> body;
  const auto got = Fetch(store.ObjectUrl("MK_log.txt"), body);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(std::string(body.begin(), body.end()), content_);
  EXPECT_EQ(got.Header("x-amz-meta-mykey1"), "");
}

TEST_F(ObjectStorageTest, TheStoresOwnErrorIsLoggedWithItsCodeAndIds) {
  S3rverServer store(kBucket);
  UseStore(store.Endpoint(), "no-such-bucket", kPeerKeyId);
  ObjectStorageAPI::AsyncPutObject(file_, "a.txt");
  EXPECT_EQ(log_.Count(LogType::Error, "Log异步上传失败, HTTP 404"), 1);
  EXPECT_EQ(log_.Count(LogType::Error, "Failed with error code: NoSuchBucket; \nError info: HTTP 404: "), 1);
  EXPECT_EQ(log_.Count(LogType::Error, "\nRequestID:"), 1);
  ObjectStorageAPI::SyncUpload(file_, "a.txt");
  EXPECT_EQ(log_.Count(LogType::Error, "Log同步上传失败, HTTP 404"), 1);
  EXPECT_EQ(log_.Count(LogType::Error, "(NoSuchBucket)"), 2);
  EXPECT_EQ(onException_.load(), 2);
}

// Each fault, through both calls: one failure line each, the action after every started put.
TEST_F(ObjectStorageTest, FaultsEndAsOneLogLineAndNeverReachTheCaller) {
  FaultServer faults;
  faults.SetRoute("/" + std::string(kBucket) + "/stall.txt", {.mode = FaultServer::Mode::Stall, .body = std::string(100, 'x')});
  faults.SetRoute("/" + std::string(kBucket) + "/portal.txt", {.body = "<html>welcome to the hotel wifi</html>"});
  faults.SetRoute("/" + std::string(kBucket) + "/moved.txt", {.mode = FaultServer::Mode::Redirect, .location = "http://127.0.0.1:1/x"});
  tavrel::test::TempDir site;
  tavrel::test::NginxServer web(site.Path());  // a web server, not a store: PUT is not allowed
  const std::string refused = "http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort());
  const std::string missing = (harness_.Persistent().Path() / "none.txt").string();

  struct Row {
    const char* what;
    std::string endpoint;
    std::string object;
    std::string file;
    const char* asyncLine;  // expected in the error line of the asynchronous put
    const char* syncLine;
    int actions;  // OnException runs over both calls
  };
  const std::vector<Row> rows = {
      {"refused connection", refused, "a.txt", file_, "Log异步上传失败, ", "Log同步上传失败, ", 2},
      {"stalled peer", faults.Url(""), "stall.txt", file_, "Log异步上传失败, timed out", "Log同步上传失败, timed out", 2},
      {"a page with 200", faults.Url(""), "portal.txt", file_, "Log异步上传失败, HTTP 200 without an ETag", "Log同步上传失败, HTTP 200", 2},
      {"redirect", faults.Url(""), "moved.txt", file_, "Log异步上传失败, HTTP 302 from the store", "Log同步上传失败, HTTP 302", 2},
      {"wrong endpoint", web.Url(""), "a.txt", file_, "Log异步上传失败, HTTP 405 from the store", "Log同步上传失败, HTTP 405", 2},
      // The asynchronous put never starts without its file: no action then.
      {"missing file", faults.Url(""), "a.txt", missing, "Failed with error info: cannot open", "Log同步上传失败, cannot open", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    UseStore(row.endpoint);
    LogRecorder lines;
    onException_ = 0;
    EXPECT_NO_THROW(ObjectStorageAPI::AsyncPutObject(row.file, row.object));
    EXPECT_NO_THROW(ObjectStorageAPI::SyncUpload(row.file, row.object));
    EXPECT_EQ(lines.Count(LogType::Error, row.asyncLine), 1);
    EXPECT_EQ(lines.Count(LogType::Error, row.syncLine), 1);
    EXPECT_EQ(lines.Count(LogType::Error), 2) << "one line per attempt";
    EXPECT_EQ(lines.Count(LogType::Log, "上传成功"), 0);
    EXPECT_EQ(onException_.load(), row.actions);
  }
}

TEST_F(ObjectStorageTest, NoSettingEverReachesTheLogFile) {
  LogCollector collector(true);
  FaultServer faults;  // every path is unknown: 404 without a store's error
  const std::string refused = "http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort());
  for (const std::string& endpoint : {refused, faults.Url("")}) {
    UseStore(endpoint);
    ObjectStorageAPI::AsyncPutObject(file_, std::string(kBucket) + "/x.txt");
    ObjectStorageAPI::SyncUpload(file_, "y.txt");
    ObjectStorageAPI::AsyncPutObject(file_ + ".missing", "z.txt");
  }
  {
    S3rverServer store(kBucket);
    UseStore(store.Endpoint(), "no-such-bucket", kPeerKeyId);
    ObjectStorageAPI::AsyncPutObject(file_, "w.txt");
  }
  const std::string logFile = tavrel::test::ReadFile(collector.filePath());
  ASSERT_NE(logFile.find("Log异步上传失败"), std::string::npos) << logFile;
  for (const std::string& setting : {kKeyId, kPeerKeyId, kSecret, std::string(kBucket), std::string("no-such-bucket"), std::string("127.0.0.1")}) {
    EXPECT_EQ(logFile.find(setting), std::string::npos) << setting << " in\n" << logFile;
  }
  // What the peer saw: a signed request naming the key id, and the secret nowhere.
  const auto seen = faults.Requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen[0].Header("Authorization").find("Credential=" + kKeyId + "/"), std::string::npos);
  for (const auto& request : seen) {
    for (const auto& [name, value] : request.headers) EXPECT_EQ(value.find(kSecret), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace Tavrel
