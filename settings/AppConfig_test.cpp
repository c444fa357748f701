// The configuration: content server selection by platform and server index, the flag files
// (existence is the value, "1" is written, false never deletes), their failures, and the
// defaults that Reset restores.
#include "settings/AppConfig.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "settings/DeploymentSettings.h"

using Common::AppConfig;
using Common::BuildChannel;
using tavrel::test::EngineHarness;
using tavrel::test::ReadFile;
using tavrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPublic = "https://content.example.com/boxing";
constexpr const char* kInternal = "http://10.1.2.3:8080";

class AppConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    Common::DeploymentSettings s;
    s.publicContentServer = kPublic;
    s.internalTestServer = kInternal;
    s.secretKey = Common::Secret("token-key-for-these-tests");
    Common::DeploymentSettings::SetCurrent(std::move(s));
    AppConfig::Reset();
  }
  void TearDown() override { AppConfig::Reset(); }
};

engine::EngineOptions OnPlatform(int platform) {
  engine::EngineOptions o;
  o.platform = platform;
  return o;
}

engine::EngineOptions WithRoot(const std::string& root) {
  engine::EngineOptions o;
  o.persistentDataPath = root;
  return o;
}

struct Flag {
  const char* file;
  bool (*get)();
  void (*set)(bool);
};

const std::vector<Flag> kFlags = {
    {"/FirstStart.bin", AppConfig::IsFirstStart, AppConfig::SetIsFirstStart},
    {"/AgreeToPrivacy.bin", AppConfig::IsAgreeToPrivacy, AppConfig::SetIsAgreeToPrivacy},
    {"/BluePermission.bin", AppConfig::IsBluePermission, AppConfig::SetIsBluePermission},
    {"/LocationPermission.bin", AppConfig::IsLocationPermission, AppConfig::SetIsLocationPermission},
    {"/GpsPermission.bin", AppConfig::IsGpsPermission, AppConfig::SetIsGpsPermission},
};

}  // namespace

TEST_F(AppConfigTest, ResURLFollowsPlatformAndServerIndex) {
  const std::vector<int32_t> indexes = {-1, 0, 1, 2, 7};
  struct Row {
    int platform;
    std::vector<const char*> expected;  // one per server index above
  };
  const std::vector<Row> rows = {
      {0, {kPublic, kPublic, kPublic, kPublic, kPublic}},
      {1, {kInternal, kPublic, kPublic, kPublic, kInternal}},
      {2, {kInternal, kPublic, kPublic, kPublic, kInternal}},
      {5, {kPublic, kPublic, kPublic, kPublic, kPublic}},
  };
  for (const auto& row : rows) {
    EngineHarness h(OnPlatform(row.platform));
    for (size_t i = 0; i < indexes.size(); ++i) {
      SCOPED_TRACE("platform " + std::to_string(row.platform) + ", server index " + std::to_string(indexes[i]));
      AppConfig::ServerIndex = indexes[i];
      EXPECT_EQ(AppConfig::ResURL(), row.expected[i]);
      EXPECT_EQ(AppConfig::QuendaMapResURL(), std::string(kPublic) + "/quenda");
    }
  }
}

TEST_F(AppConfigTest, AFlagIsItsFileAndFalseNeverDeletesIt) {
  EngineHarness h;
  for (const auto& flag : kFlags) {
    SCOPED_TRACE(flag.file);
    const fs::path file = h.Persistent().Str() + flag.file;
    EXPECT_FALSE(flag.get());
    flag.set(false);
    EXPECT_FALSE(fs::exists(file));
    flag.set(true);
    EXPECT_TRUE(flag.get());
    EXPECT_EQ(ReadFile(file), "1");
    flag.set(false);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(flag.get());
  }
}

TEST_F(AppConfigTest, AnyFileReadsTrueAndSettingReplacesItsContent) {
  EngineHarness h;
  const fs::path empty = h.Persistent().Write("FirstStart.bin", "");
  EXPECT_TRUE(AppConfig::IsFirstStart());
  const fs::path old = h.Persistent().Write("AgreeToPrivacy.bin", "\xEF\xBB\xBFsomething longer");
  EXPECT_TRUE(AppConfig::IsAgreeToPrivacy());
  AppConfig::SetIsFirstStart(true);
  AppConfig::SetIsAgreeToPrivacy(true);
  EXPECT_EQ(ReadFile(empty), "1");
  EXPECT_EQ(ReadFile(old), "1");
}

TEST_F(AppConfigTest, GpsPermissionIsAlwaysTrueOnTheTelevisionChannel) {
  EngineHarness h;
  AppConfig::SetBuildChannel(BuildChannel::QuendaAndroidTV);
  EXPECT_TRUE(AppConfig::IsGpsPermission());
  EXPECT_FALSE(fs::exists(h.Persistent().Str() + "/GpsPermission.bin"));
  for (BuildChannel other : {BuildChannel::QuendaAndroid, BuildChannel::QuendaIOS}) {
    AppConfig::SetBuildChannel(other);
    EXPECT_FALSE(AppConfig::IsGpsPermission());
  }
}

TEST_F(AppConfigTest, AnUnusableRootReadsFalseAndSettingThrowsWithThePath) {
  const bool rootFlagBefore = fs::exists("/FirstStart.bin");
  TempDir dir;
  dir.Write("plain-file", "x");
  fs::create_directories(dir.Path() / "root-with-folder" / "FirstStart.bin");
  struct Case {
    const char* name;
    std::string root;
    std::string reason;  // the end of what() of SetIsFirstStart(true)
  };
  const std::string base = dir.Str();
  const std::vector<Case> cases = {
      {"missing root", base + "/missing", "No such file or directory"},
      {"root is a regular file", base + "/plain-file", "Not a directory"},
      {"root below a regular file", base + "/plain-file/root", "Not a directory"},
      {"flag name taken by a folder", base + "/root-with-folder", "Is a directory"},
      {"no root at all", "", "no persistent data root is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine e(WithRoot(c.root));
    for (const auto& flag : kFlags) EXPECT_FALSE(flag.get()) << flag.file;
    try {
      AppConfig::SetIsFirstStart(true);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("cannot write the flag file \"" + c.root + "/FirstStart.bin\": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
  EXPECT_FALSE(fs::exists(base + "/missing")) << "a missing root is not made";
  EXPECT_EQ(fs::exists("/FirstStart.bin"), rootFlagBefore);  // an empty root never means "/"
}

TEST_F(AppConfigTest, SettingAFlagReplacesALinkInItsPlaceAndNeverWritesThroughIt) {
  TempDir dir;
  dir.Write("outside.txt", "keep me");
  fs::create_directories(dir.Path() / "root");
  fs::create_symlink(dir.Path() / "outside.txt", dir.Path() / "root" / "FirstStart.bin");
  fs::create_symlink(dir.Path() / "outside.txt", dir.Path() / "root" / ".AgreeToPrivacy.bin.new");
  engine::Engine e(WithRoot(dir.Str() + "/root"));
  AppConfig::SetIsFirstStart(true);
  AppConfig::SetIsAgreeToPrivacy(true);
  EXPECT_EQ(ReadFile(dir.Path() / "outside.txt"), "keep me");
  EXPECT_EQ(ReadFile(dir.Path() / "root" / "FirstStart.bin"), "1");
  EXPECT_EQ(ReadFile(dir.Path() / "root" / "AgreeToPrivacy.bin"), "1");
}

TEST_F(AppConfigTest, AnotherProcessSeesTheFlagsAndTheyOutliveIt) {
  EngineHarness h;
  AppConfig::SetIsAgreeToPrivacy(true);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child checks the parent's flag and sets one of its own; its exit code reports.
    int code = 0;
    try {
      if (!AppConfig::IsAgreeToPrivacy()) code = 3;
      else if (AppConfig::IsBluePermission()) code = 4;
      else AppConfig::SetIsBluePermission(true);
    } catch (...) {
      code = 5;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(AppConfig::IsBluePermission());
  EXPECT_EQ(ReadFile(h.Persistent().Str() + "/BluePermission.bin"), "1");
}

TEST_F(AppConfigTest, ResetRestoresTheStartOfProcessDefaults) {
  AppConfig::IsResDownLoad = false;
  AppConfig::ServerIndex = 2;
  AppConfig::IsRelease = true;
  AppConfig::IsUseQuendaRes = false;
  AppConfig::DateVer = AppConfig::ResVer = AppConfig::InnerVer = AppConfig::ShowVer = AppConfig::QuendaVideoVersion = "v";
  AppConfig::IsLog = true;
  AppConfig::BluetoothIsOpen = true;
  AppConfig::secretKey = "changed by the layer";
  AppConfig::SetBuildChannel(BuildChannel::QuendaIOS);
  AppConfig::SetCanvasWidth(1920);
  AppConfig::SetCanvasHeight(1080);

  AppConfig::Reset();

  EXPECT_TRUE(AppConfig::IsResDownLoad);
  EXPECT_EQ(AppConfig::ServerIndex, -1);
  EXPECT_FALSE(AppConfig::IsRelease);
  EXPECT_TRUE(AppConfig::IsUseQuendaRes);
  for (const std::string* text : {&AppConfig::DateVer, &AppConfig::ResVer, &AppConfig::InnerVer, &AppConfig::ShowVer,
                                  &AppConfig::QuendaVideoVersion})
    EXPECT_TRUE(text->empty());
  EXPECT_FALSE(AppConfig::IsLog);
  EXPECT_FALSE(AppConfig::BluetoothIsOpen);
  EXPECT_EQ(AppConfig::secretKey, "token-key-for-these-tests");
  EXPECT_EQ(AppConfig::BuildChannel(), BuildChannel::QuendaAndroid);
  EXPECT_EQ(AppConfig::CanvasWidth(), 0.0f);
  EXPECT_EQ(AppConfig::CanvasHeight(), 0.0f);
}
