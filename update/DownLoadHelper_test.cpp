// The bulk downloader against the fault server and a real nginx, in each transfer mode: how
// many transfers run at once, what the batch's actions hear, the files on disk (by hash), the
// keys, and the batches it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "update/DownloadTestSupport.h"
#include "util/UtilityWeb.h"

using Common::DownLoadHelper;
using Common::DownLoadInfo;
using Common::UtilityWeb;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::download::DownloadTest;
using tavrel::test::download::FileHash;
using tavrel::test::web::Content;
using tavrel::test::web::RandomBytes;
using tavrel::test::web::Sha256;
using Mode = FaultServer::Mode;

namespace {

// The parameter is the transfer mode, 0, 1 or 2, read through GetParam(), so each TEST_P below
// runs three times. Tests about keys, refusals and actions use DownloadTest directly and name
// their mode in the call.
class DownLoadHelperModes : public DownloadTest, public ::testing::WithParamInterface<int> {};

// Counts the GETs whose target begins with the prefix. rfind with position 0 can match only at the
// start, so a prefix that turns up later in a target does not count; the default "/" takes in
// every ordinary path.
int Gets(const FaultServer& server, const std::string& prefix = "/") {
  int count = 0;
  for (const auto& seen : server.Requests()) count += seen.method == "GET" && seen.target.rfind(prefix, 0) == 0;
  return count;
}

// Gives readable suffixes such as Mode0. GoogleTest accepts only letters, digits and underscores
// here, and each name must be unique within the suite.
std::string ModeName(const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); }

}  // namespace

TEST_P(DownLoadHelperModes, StartsTenAtOnceThenOneMorePerCompletionAndCompletesOnce) {
  const int mode = GetParam();
  FaultServer fault;
  constexpr int kFiles = 25;
  std::vector<std::string> urls, names, bodies;
  for (int i = 0; i < kFiles; ++i) {
    // Sizes run from 3000 to 3000 + 97 * 24 = 5328 bytes, each with its own seed, so a file that
    // received another's bytes, or only part of its own, fails the hash check.
    bodies.push_back(RandomBytes(3000 + 97 * i, 40 + i));
    fault.SetRoute("/held/" + std::to_string(i) + ".bin", {.mode = Mode::Hold, .body = bodies.back(), .cutAt = 100});
    urls.push_back(fault.Url("/held/" + std::to_string(i) + ".bin"));
    names.push_back("held/" + std::to_string(i) + ".bin");
  }
  std::map<std::string, std::vector<float>> progress;
  DownLoadHelper::TestProgressAC = [&](const std::string& url, float p) { progress[url].push_back(p); };

  auto info = Batch(urls, names, 10);
  if (mode == 1) {
    // The update check's entry: mode 1, ten at a time.
    ASSERT_TRUE(helper->DownLoadRes("ReDownLoad", info->srcPath, info->desPath, info->updateAC, info->completeAC));
  } else {
    ASSERT_TRUE(Loader().AddDownLoad("ReDownLoad", info, mode));
  }
  ASSERT_TRUE(StepUntil([&] { return fault.Held() == 10; })) << fault.Held();
  // Ten held transfers alone would prove little, since an eleventh might simply not have started
  // yet. The further steps give it the chance while none of the ten can finish.
  Step(30);
  EXPECT_EQ(fault.Held(), 10) << "no eleventh transfer while ten run";
  EXPECT_EQ(Gets(fault), 10);
  fault.Release();
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  // Keeps stepping after the completion, so that a second call of completeAC would show up in
  // completions.
  Step(5);

  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(FileHash(Dest(names[i])), Sha256(bodies[i])) << names[i];
  ASSERT_EQ(fractions.size(), static_cast<size_t>(kFiles));
  // The fraction counts completed files, not bytes: 1/25 = 0.04 after the first, 1 after the last.
  // It follows the order of completion, which need not be the order of the URLs, and so the URLs
  // are compared as sets next.
  for (int k = 0; k < kFiles; ++k) EXPECT_FLOAT_EQ(fractions[k], static_cast<float>(k + 1) / kFiles);
  EXPECT_EQ(std::set<std::string>(completedUrls.begin(), completedUrls.end()), std::set<std::string>(urls.begin(), urls.end()));
  EXPECT_EQ(completions, std::vector<int>{kFiles}) << "completeAC once, after the last file";
  EXPECT_EQ(Loader().Batch("ReDownLoad"), nullptr) << "the key is free again";
  // Held() could only vouch for the moment before the release; the maximum also covers the
  // refilling of freed places afterwards.
  EXPECT_LE(fault.MaxOpen(), 10);
  EXPECT_EQ(Gets(fault), kFiles) << "one GET a file";
  for (const auto& name : names) EXPECT_FALSE(std::filesystem::exists(UtilityWeb::PartFilePath(Dest(name))));
  if (mode == 1) {
    ASSERT_EQ(progress.size(), static_cast<size_t>(kFiles));
    for (const auto& [url, values] : progress) {
      // Equal neighbours pass, so a value may be reported twice, but it may never fall. back()
      // needs no check for emptiness, because a URL enters the map only together with its first
      // value.
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << url;
      EXPECT_FLOAT_EQ(values.back(), 1.0f) << url;
    }
  } else {
    EXPECT_TRUE(progress.empty()) << "only mode 1 reports per-file progress";
  }
}

TEST_P(DownLoadHelperModes, DeletesEveryDestinationAndPartialFileBeforeAnyTransfer) {
  const int mode = GetParam();
  Content& content = Content::Get();
  // Answers held until the deletions are seen: a transfer that ended meanwhile (on the network
  // thread, without a frame) would put a file back.
  FaultServer fault;
  std::vector<std::string> urls, names;
  for (int i = 0; i < 5; ++i) {
    fault.SetRoute("/batch/" + std::to_string(i) + ".bin", {.mode = Mode::Hold, .body = content.batch[i]});
    urls.push_back(fault.Url("/batch/" + std::to_string(i) + ".bin"));
    names.push_back("old/" + std::to_string(i) + ".bin");
    harness->Persistent().Write("Android/Data/" + names[i], "stale content of an earlier version");
    // A partial file a resume would otherwise continue: half of the right bytes, then junk.
    harness->Persistent().Write("Android/Data/" + UtilityWeb::PartFilePath(names[i]), content.batch[i].substr(0, 5000) + "junk");
  }
  // With one transfer at a time, files 1 to 4 cannot have started yet. No step is taken before the
  // checks, so their deletion has to happen within AddDownLoad itself.
  ASSERT_TRUE(Loader().AddDownLoad("old", Batch(urls, names, 1), mode));
  // File 0 is left out because its transfer may already be under way and may have created its
  // partial file anew.
  for (int i = 1; i < 5; ++i) {
    EXPECT_FALSE(std::filesystem::exists(Dest(names[i]))) << "deleted at once, though its transfer starts later";
    EXPECT_FALSE(std::filesystem::exists(UtilityWeb::PartFilePath(Dest(names[i]))));
  }
  fault.Release();
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  // A transfer that resumed the planted partial file would keep "junk" at offsets 5000 to 5003 and
  // miss the expected hash.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FileHash(Dest(names[i])), Sha256(content.batch[i])) << names[i];
}

TEST_P(DownLoadHelperModes, TrustsTheServersTheEnginesTransportTrusts) {
  // A private server, trusted through the CA bundle the app installs its transport with:
  // every mode, the workers' blocking clients too, reaches it.
  Content& content = Content::Get();
  // Must come before the batch is added, so that no transfer starts without this CA bundle.
  engine::web::InstallCurlTransport({.caBundlePath = content.tls.certificate.string()});
  const std::vector<std::string> urls = {content.nginx->HttpsUrl("batch/3.bin"), content.nginx->HttpsUrl("batch/4.bin")};
  ASSERT_TRUE(Loader().AddDownLoad("tls", Batch(urls, {"tls/3.bin", "tls/4.bin"}, 2), GetParam()));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(FileHash(Dest("tls/3.bin")), Sha256(content.batch[3]));
  EXPECT_EQ(FileHash(Dest("tls/4.bin")), Sha256(content.batch[4]));
}

TEST_P(DownLoadHelperModes, AnyNameThatFitsItsFolderAndAUrlWithSpacesDownload) {
  Content& content = Content::Get();
  // The longest name a folder takes, names whose partial files could meet, spaces and a
  // character beyond ASCII in the URL.
  const std::vector<std::string> names = {std::string(251, 'n') + ".bin", "n", "n.part", "with space \xc3\xbc.bin"};
  std::vector<std::string> urls, bodies;
  for (size_t i = 0; i < names.size(); ++i) {
    bodies.push_back(RandomBytes(30000 + 1000 * i, 300 + static_cast<uint32_t>(i)));
    content.dir.Write("www/names/" + names[i], bodies.back());
    urls.push_back(content.nginx->Url("names/" + names[i]));
  }
  std::vector<std::string> destinations;
  for (const auto& name : names) destinations.push_back("names/" + name);
  ASSERT_TRUE(Loader().AddDownLoad("names", Batch(urls, destinations, 4), GetParam()));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(FileHash(Dest(destinations[i])), Sha256(bodies[i])) << names[i].size() << " bytes: " << names[i].substr(0, 20);
    const std::filesystem::path part = UtilityWeb::PartFilePath(Dest(destinations[i]));
    EXPECT_EQ(part.parent_path(), std::filesystem::path(Dest(destinations[i])).parent_path()) << "beside its file, so the move is a rename";
    // A bound that does not depend on the destination's length: even the 255-byte name gets a
    // partial file whose name fits the folder.
    EXPECT_LE(part.filename().string().size(), 40u);
    EXPECT_FALSE(std::filesystem::exists(part));
  }
}

TEST_P(DownLoadHelperModes, AFileThatKeepsFailingIsNamedInTheLogEveryTenFailuresWhileItIsRetried) {
  FaultServer fault;  // no route: every answer is 404
  LogRecorder log;
  // The record is kept because the test reads the downloader's own failure count from it.
  auto info = Batch({fault.Url("/gone.bin")}, {"gone.bin"}, 1);
  ASSERT_TRUE(Loader().AddDownLoad("gone", info, GetParam()));
  // Whole seconds a frame, so the growing pauses pass in few frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for failure 21, not 20: one more failure shows that the retries went on after the second
  // warning was due. The deadline makes a batch that stopped retrying fail the assertion below
  // instead of hanging the test.
  while (info->failures[0] < 21 && std::chrono::steady_clock::now() < deadline) {
    harness->Engine().Step(1.0);
    // Engine time leaps a second per step, but the requests still need real time to be answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(info->failures[0], 21);
  const std::string line = "download batch \"gone\": " + fault.Url("/gone.bin") + " has failed ";
  // The text stops before the number, so it matches every warning about this file; the next two
  // checks tell the two apart.
  EXPECT_EQ(log.Count(engine::LogType::Warning, line), 2) << "after 10 and after 20 failures";
  EXPECT_EQ(log.Count(engine::LogType::Warning, line + "10 times in a row and is still being retried"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, line + "20 times in a row"), 1);
  EXPECT_EQ(Loader().Batch("gone"), info) << "the batch goes on";
  EXPECT_TRUE(completions.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, DownLoadHelperModes, ::testing::Values(0, 1, 2), ModeName);

TEST_F(DownloadTest, ARunningKeyIsRefusedAndAFinishedKeyIsTakenAgain) {
  FaultServer fault;
  fault.SetRoute("/a", {.mode = Mode::Hold, .body = RandomBytes(4000, 1), .cutAt = 10});
  fault.SetRoute("/b", {.body = RandomBytes(3000, 2)});
  ASSERT_TRUE(Loader().AddDownLoad("k", Batch({fault.Url("/a")}, {"a"}, 10), 1));
  // Makes sure that the first batch is truly under way, and stays so, when its key is asked for
  // again.
  ASSERT_TRUE(StepUntil([&] { return fault.Held() == 1; }));
  auto refused = Batch({fault.Url("/b")}, {"b"}, 10);
  EXPECT_FALSE(Loader().AddDownLoad("k", refused, 2));
  EXPECT_EQ(Loader().DownloadType(), 2) << "the mode is taken whatever the outcome";
  EXPECT_EQ(Gets(fault, "/b"), 0);

  fault.Release();
  ASSERT_TRUE(StepUntil([&] { return completions.size() == 1; }));
  EXPECT_EQ(FileHash(Dest("a")), Sha256(RandomBytes(4000, 1))) << "the running batch went on";
  EXPECT_FALSE(std::filesystem::exists(Dest("b")));

  // Adds the very record that was refused before, so a refusal must leave it fit for another try.
  ASSERT_TRUE(Loader().AddDownLoad("k", refused, 2));
  ASSERT_TRUE(StepUntil([&] { return completions.size() == 2; }));
  EXPECT_EQ(FileHash(Dest("b")), Sha256(RandomBytes(3000, 2)));
  // The key was accepted twice but is listed once, and it stays listed after its batches have
  // completed.
  EXPECT_EQ(Loader().Keys(), std::vector<std::string>{"k"});
}

TEST_F(DownloadTest, ABatchWithoutFilesCompletesAtThePoolsNextFrame) {
  ASSERT_TRUE(Loader().AddDownLoad("empty", Batch({}, {}, 10), 1));
  // The completion must not come from inside AddDownLoad: the caller has its return value before
  // completeAC runs.
  EXPECT_TRUE(completions.empty());
  harness->StepFrames(1, 1.0 / 60);
  EXPECT_EQ(completions, std::vector<int>{0});
  EXPECT_TRUE(fractions.empty());
  EXPECT_EQ(Loader().Batch("empty"), nullptr);
}

TEST_F(DownloadTest, RefusesBatchesWhoseDestinationsLeaveTheirFolderOrDoNotPairUp) {
  FaultServer fault;
  fault.SetRoute("/x", {.body = "payload"});
  // Links planted in the content folder: to a folder and to a file outside it.
  const tavrel::test::TempDir outside;
  outside.Write("victim.txt", "precious");
  std::filesystem::create_directories(harness->Persistent().Path() / "Android" / "Data");
  std::filesystem::create_directory_symlink(outside.Path(), harness->Persistent().Path() / "Android" / "Data" / "linked");
  std::filesystem::create_symlink(outside.Path() / "victim.txt", harness->Persistent().Path() / "Android" / "Data" / "victim.txt");
  struct Case {
    std::vector<std::string> urls;
    std::vector<std::string> destinations;
    std::string log;
  };
  // Climbing two folders from here leads to the persistent folder, so both "../../escaped.txt" and
  // "sub/../../../escaped.txt" resolve to the escaped.txt looked for at the end.
  const std::string root = harness->Persistent().Str() + "/Android/Data/";
  // One bad entry refuses the whole batch: in the second case ok.txt is a proper destination, yet
  // it must not be fetched either. The symlink cases expect the message to name the link itself,
  // which for linked/victim.txt is the folder "linked".
  for (const Case& c : {Case{{fault.Url("/x")}, {root + "../../escaped.txt"}, "is not a file inside its folder"},
                        Case{{fault.Url("/x"), fault.Url("/x")}, {root + "ok.txt", root + "sub/../../../escaped.txt"}, "is not a file inside its folder"},
                        Case{{fault.Url("/x")}, {""}, "is not a file inside its folder"},
                        Case{{fault.Url("/x"), fault.Url("/x")}, {root + "one.txt"}, "2 sources but 1 destinations"},
                        Case{{fault.Url("/x\r\nX-Injected: 1")}, {root + "crlf.txt"}, "the URL holds a control character"},
                        Case{{"Data/x"}, {root + "relative.txt"}, "not a URL (no scheme)"},
                        Case{{fault.Url("/x")}, {root + "linked/victim.txt"}, "lies behind a symbolic link in the content folder (" + root + "linked)"},
                        Case{{fault.Url("/x")}, {root + "victim.txt"}, "lies behind a symbolic link in the content folder (" + root + "victim.txt)"}}) {
    // A fresh recorder per case, so the count of 1 cannot be met by a message from an earlier
    // case.
    LogRecorder log;
    auto info = std::make_shared<DownLoadInfo>();
    info->srcPath = c.urls;
    info->desPath = c.destinations;
    EXPECT_FALSE(Loader().AddDownLoad("bad", info, 1));
    EXPECT_EQ(log.Count(engine::LogType::Error, c.log), 1) << c.log;
    EXPECT_EQ(Loader().Batch("bad"), nullptr);
  }
  // Gives a transfer that was wrongly queued time to reach the server before its request list is
  // checked.
  Step(10);
  EXPECT_TRUE(fault.Requests().empty()) << "nothing was fetched";
  EXPECT_FALSE(std::filesystem::exists(harness->Persistent().Path() / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(root + "ok.txt"));
  EXPECT_EQ(tavrel::test::ReadFile(outside.Path() / "victim.txt"), "precious");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.Path()), std::filesystem::directory_iterator()), 1) << "nothing new outside";
}

TEST_F(DownloadTest, AProgressActionThatThrowsDoesNotHoldUpTheBatch) {
  Content& content = Content::Get();
  LogRecorder log;
  std::vector<std::string> urls, names;
  for (int i = 0; i < 3; ++i) {
    urls.push_back(content.nginx->Url("batch/" + std::to_string(i) + ".bin"));
    names.push_back("t/" + std::to_string(i));
  }
  // One transfer at a time, so the second and third files can start only after the action has
  // thrown for the first.
  auto info = Batch(urls, names, 1);
  int calls = 0;
  // Replaces the action that Batch set. The counter rises before the throw, so the failing call
  // counts too and three files give 3.
  info->updateAC = [&](float, const std::string&) {
    if (++calls == 1) throw std::runtime_error("listener broke");
  };
  ASSERT_TRUE(Loader().AddDownLoad("throws", info, 1));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(log.Count(engine::LogType::Error, "listener broke"), 1) << "the failure reaches the engine's log";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FileHash(Dest(names[i])), Sha256(content.batch[i]));
}
