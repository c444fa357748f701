// The stored key-value settings: what a run sets comes back in the next, files that are not a
// settings file are kept aside and the store starts empty, the bounds refuse a set whole, and a
// store that cannot be written keeps its values.
#include "host/HostApiControlPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using Tavrel::PrefsStore;
using tavrel::test::LogRecorder;
using tavrel::test::TempDir;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty text here, so comparing with "" would not prove
// that it exists.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrefsStore, EveryKindAndAnyTextComeBackAfterARestart) {
  TempDir dir;
  const std::string path = (dir.Path() / "PlayerPrefs.txt").string();
  // The length is given because the text holds a NUL. The literal has 23 characters; the 24th byte
  // is its closing NUL, so the text has one NUL inside and one at its end.
  const std::string text("tab\there\nline\r\\back\0nul", 24);
  {
    PrefsStore prefs(path);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int32 has no
    // literal of its own.
    prefs.SetInt("int", -2147483647 - 1);
    prefs.SetFloat("float", 3.4028235e38f);
    // Rounds to the smallest float above zero, about 1.4e-45.
    prefs.SetFloat("tiny", 1.0e-45f);
    prefs.SetFloat("third", 1.0f / 3);
    // Infinity comes back because from_chars reads the "-inf" that to_chars writes.
    prefs.SetFloat("infinite", -std::numeric_limits<float>::infinity());
    prefs.SetString(std::string("key\twith\nbreaks\0", 16), text);
    // An empty key is a key like others: its line simply has two tabs side by side.
    prefs.SetString("", "empty key");
    prefs.SetInt("kind changes", 1);
    prefs.SetString("kind changes", "now a text");
    prefs.Save();
    EXPECT_FALSE(prefs.Changed());
  }
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("int", 0), -2147483647 - 1);
  EXPECT_EQ(again.GetFloat("float", 0), 3.4028235e38f);
  EXPECT_EQ(again.GetFloat("tiny", 0), 1.0e-45f);
  EXPECT_EQ(again.GetFloat("third", 0), 1.0f / 3) << "a float comes back to the bit";
  EXPECT_EQ(again.GetFloat("infinite", 0), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(again.GetString(std::string("key\twith\nbreaks\0", 16), ""), text);
  EXPECT_EQ(again.GetString("", ""), "empty key");
  EXPECT_EQ(again.GetString("kind changes", ""), "now a text");
  EXPECT_EQ(again.GetInt("kind changes", 9), 9) << "a key of another kind gives the default";
  // Reading a file does not count as a change.
  EXPECT_FALSE(again.Changed());
}

TEST(PrefsStore, AFileThatIsNoSettingsFileIsKeptAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string content;
    const char* why;
  };
  const std::string header = std::string(PrefsStore::kHeader) + "\n";
  const Case cases[] = {
      {"empty", "", "it is empty"},
      {"another header", "prefs 2\n", "it does not start with"},
      {"cut short", header + "i\tcount\t4", "line 2 is cut short"},
      {"two fields", header + "i\tcount\n", "line 2 is not KIND, KEY and VALUE"},
      {"four fields", header + "s\ta\tb\tc\n", "line 2 is not KIND, KEY and VALUE"},
      {"unknown kind", header + "x\tcount\t4\n", "line 2 is of no known kind"},
      {"no number", header + "i\tcount\tfour\n", "line 2 holds no whole number"},
      {"number past int32", header + "i\tcount\t2147483648\n", "line 2 holds no whole number"},
      {"no float", header + "f\tvolume\t0.5x\n", "line 2 holds no number"},
      {"bad escape", header + "s\tname\tbad\\q\n", "line 2 holds a text that does not read"},
      {"bad key escape", header + "s\tna\\me\tok\n", "line 2 has a key that does not read"},
      {"key twice", header + "i\tcount\t1\ni\tcount\t2\n", "line 3 repeats a key"},
      {"huge", header + "s\tbig\t" + std::string(PrefsStore::kMaxStoreBytes * 2 + 8192, 'v') + "\n", "bytes, more than the"},
  };
  // The `why` texts come from two places: "huge" passes the limit Load gives to LocalFile::Read
  // (twice kMaxStoreBytes + 4096), so it is refused before Parse sees it, while the other cases
  // reach Parse.
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir.Path() / "PlayerPrefs.txt";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the store reads it.
    std::ofstream(path, std::ios::binary) << c.content;
    // An earlier damaged file is not replaced.
    std::ofstream(path.string() + ".damaged", std::ios::binary) << "older";
    // Made before the store, whose constructor already logs the damage.
    LogRecorder log;
    PrefsStore prefs(path.string());
    EXPECT_FALSE(prefs.HasKey("count")) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Error, "is damaged ("), 1) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.why), 1) << c.name;
    EXPECT_FALSE(fs::exists(path)) << c.name;
    EXPECT_EQ(Read(path.string() + ".damaged"), "older") << c.name;
    // With .damaged taken, the first free name is .damaged.1.
    EXPECT_EQ(Read(path.string() + ".damaged.1"), c.content) << c.name << ": kept whole";
  }
}

TEST(PrefsStore, SomethingElseInTheFilesPlaceIsNamedAndMovedAsideWithoutBeingRead) {
  TempDir dir;
  // A valid settings file on purpose: if the link were followed, the store would hold count 5 and
  // the HasKey check below would fail.
  const fs::path outside = dir.Write("outside.txt", std::string(PrefsStore::kHeader) + "\ni\tcount\t5\n");
  const struct {
    const char* name;
    void (*make)(const fs::path& path, const fs::path& outside);
    const char* why;
  } cases[] = {
      {"a folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, "a folder, not a file"},
      {"a pipe", [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a plain file"},
      {"8 GB of holes",
       [](const fs::path& p, const fs::path&) {
         std::ofstream(p).close();
         // Growing an empty file this way writes no data; 8 << 30 is the 8589934592 the message
         // must name.
         fs::resize_file(p, uintmax_t{8} << 30);
       },
       "8589934592 bytes"},
      {"a link out of the data root", [](const fs::path& p, const fs::path& o) { fs::create_symlink(o, p); }, "a symbolic link"},
  };
  // The pipe has no writer, so a plain blocking open for reading would hang the test instead of
  // failing it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance from the array's start gives 0 to 3, so the cases share one folder without
    // meeting each other's files.
    const fs::path path = dir.Path() / (std::to_string(&c - cases) + "-PlayerPrefs.txt");
    c.make(path, outside);
    LogRecorder log;
    PrefsStore prefs(path.string());
    EXPECT_FALSE(prefs.HasKey("count"));
    EXPECT_EQ(log.Count(engine::LogType::Error, c.why), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, path.string() + " is damaged"), 1);
    // symlink_status looks at the name itself; plain exists would follow the link to outside.txt.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(path.string() + ".damaged")));
    // Once the odd entry is moved aside its name is free, so the store must be able to write a
    // plain file there and read it back.
    prefs.SetInt("count", 1);
    prefs.Save();
    EXPECT_EQ(PrefsStore(path.string()).GetInt("count", 0), 1);
  }
  EXPECT_EQ(Read(outside), std::string(PrefsStore::kHeader) + "\ni\tcount\t5\n") << "the file the link named is untouched";
}

TEST(PrefsStore, ASetPastTheBoundsIsRefusedWholeAndDeletingFreesItsRoom) {
  TempDir dir;
  PrefsStore prefs((dir.Path() / "PlayerPrefs.txt").string());
  // One byte past each bound, with the key bound tried on a number: it holds for every kind.
  EXPECT_THROW(prefs.SetInt(std::string(PrefsStore::kMaxKeyBytes + 1, 'k'), 1), std::length_error);
  EXPECT_THROW(prefs.SetString("big", std::string(PrefsStore::kMaxTextBytes + 1, 'v')), std::length_error);
  const std::string full(PrefsStore::kMaxTextBytes, 'v');
  int kept = 0;
  try {
    // Ends by the throw alone. `kept` rises after a set that went through, so it is also the
    // number of the key that was refused.
    for (;; ++kept) prefs.SetString("fill" + std::to_string(kept), full);
  } catch (const std::length_error& e) {
    EXPECT_NE(std::string(e.what()).find("at most " + std::to_string(PrefsStore::kMaxStoreBytes)), std::string::npos) << e.what();
  }
  // An entry takes 262144 + 5 = 262149 bytes, and 2097152 / 262149 gives 7. fill0 to fill6 take
  // 1835043 bytes; the 262109 left are 40 too few for fill7.
  EXPECT_EQ(kept, static_cast<int>(PrefsStore::kMaxStoreBytes / (PrefsStore::kMaxTextBytes + 5)));
  EXPECT_FALSE(prefs.HasKey("fill" + std::to_string(kept))) << "the refused set changed nothing";
  EXPECT_FALSE(prefs.HasKey("big"));
  prefs.DeleteKey("fill0");
  EXPECT_NO_THROW(prefs.SetString("fill" + std::to_string(kept), full)) << "a deleted key gives its room back";
  // fill1 shrinks from 262149 bytes to 5 + 5 = 10, and the 262139 freed, with the room still left,
  // take in fill8.
  prefs.SetString("fill1", "short");
  EXPECT_NO_THROW(prefs.SetString("fill" + std::to_string(kept + 1), full)) << "so does a shorter text";
}

TEST(PrefsStore, AStoreThatCannotBeWrittenSaysWhereAndKeepsItsValues) {
  TempDir dir;
  const fs::path path = dir.Path() / "PlayerPrefs.txt";
  PrefsStore prefs(path.string());
  prefs.SetInt("count", 3);
  // A folder where the temporary file goes: no user can open it for writing.
  fs::create_directories(dir.Path() / ".PlayerPrefs.txt.new/blocked");
  try {
    prefs.Save();
    ADD_FAILURE() << "the save went through";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the settings file " + path.string() + " cannot be written: "), std::string::npos) << e.what();
  }
  // The failed save left no partial file under the real name.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(prefs.GetInt("count", 0), 3);
  // Still marked as changed, without which the second Save below would return at once and write
  // nothing.
  EXPECT_TRUE(prefs.Changed());
  fs::remove_all(dir.Path() / ".PlayerPrefs.txt.new");
  prefs.Save();
  EXPECT_EQ(PrefsStore(path.string()).GetInt("count", 0), 3);
}

TEST(PrefsStore, TheEnginesStoreIsReadOnceAndSavedWhenTheEngineStops) {
  TempDir data;
  engine::EngineOptions options;
  options.persistentDataPath = data.Str();
  {
    engine::Engine engine(options);
    PrefsStore& prefs = PrefsStore::Current();
    EXPECT_EQ(&prefs, &PrefsStore::Current()) << "one store per engine";
    EXPECT_EQ(prefs.Path(), data.Str() + PrefsStore::kFileName);
    prefs.SetInt("unsaved", 11);
    // A set changes memory only; the file first appears when the engine leaves this block.
    EXPECT_FALSE(fs::exists(prefs.Path()));
  }
  // May stand at the first engine's address. Its own store is built all the same, since the old
  // system cleared the shared pointers when it was destroyed, and building it reads the file.
  engine::Engine next(options);
  EXPECT_EQ(PrefsStore::Current().GetInt("unsaved", 0), 11) << "the change was saved when the engine stopped";
}

TEST(PrefsStore, WithoutADataRootTheStoreIsNeverWrittenToTheFileSystemsRoot) {
  // Noted beforehand, so that a file already present on the machine does not decide the result.
  const bool before = fs::exists("/PlayerPrefs.txt");
  // Outlives the engine's block, because the error it must catch is logged while the engine stops.
  LogRecorder log;
  {
    engine::Engine engine{engine::EngineOptions{}};
    PrefsStore& prefs = PrefsStore::Current();
    EXPECT_EQ(prefs.Path(), "");
    prefs.SetInt("kept", 1);
    EXPECT_EQ(prefs.GetInt("kept", 0), 1);
    // The throw leaves the store marked as changed, so shutdown tries to save again and logs its
    // failure. The throw itself is not logged, hence a count of one below.
    EXPECT_THROW(prefs.Save(), std::runtime_error);
  }
  EXPECT_EQ(log.Count(engine::LogType::Error, "no persistent data root is set"), 1) << "said when the engine stops";
  EXPECT_EQ(fs::exists("/PlayerPrefs.txt"), before);
}

}  // namespace
