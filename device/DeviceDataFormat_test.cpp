// Motion payloads into single samples, and the axis-data recording's passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "TestSupport.h"
#include "device/AxisDataWriter.h"
#include "device/DeviceDataFormat.h"
#include "engine/GameObject.h"

namespace Common {
namespace {

using engine::LogType;

// The defaulted equality compares floats exactly, so any rounding on the way to the target would
// show.
struct Sample {
  int64_t t;
  float ax, ay, az, gx, gy, gz;
  bool operator==(const Sample&) const = default;
};

// The host controller's side: records the samples; may fail at a given sample.
struct RecordingTarget : AxisDataTarget {
  std::vector<Sample> samples;
  // -1 matches no sample count, so by default nothing throws.
  int failAt = -1;
  void ToAxisData(int64_t t, float ax, float ay, float az, float gx, float gy, float gz) override {
    // Checked before the sample is stored: failAt = 1 keeps one sample and throws on the second.
    if (static_cast<int>(samples.size()) == failAt) throw std::runtime_error("the layer threw at sample " + std::to_string(failAt));
    samples.push_back({t, ax, ay, az, gx, gy, gz});
  }
};

// Members are built in declaration order, so harness stands before SetUp creates the game object
// and is destroyed after log and target.
class DeviceDataFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    format = engine::GameObject::Create("HandleSDK")->AddComponent<DeviceDataFormat>();
    format->Init(&target);
  }
  tavrel::test::EngineHarness harness;
  tavrel::test::LogRecorder log;
  RecordingTarget target;
  DeviceDataFormat* format = nullptr;
};

// Three accel readings meet two gyro readings, so the third sample gets zero rates, and the gyro
// stamps 100 and 200 appear nowhere. The second payload has no gyro list at all; its zeros show
// that rates of the payload before are not reused.
TEST_F(DeviceDataFormatTest, PairsReadingsByPositionAndPadsMissingGyroWithZeros) {
  format->ToAxisData2(R"({"accel":[{"timestamp":1,"x":0.5,"y":-1,"z":9.81},{"timestamp":2,"x":2,"y":3,"z":4},{"timestamp":3,"x":5,"y":6,"z":7}],
                          "gyro":[{"timestamp":100,"x":0.1,"y":0.2,"z":0.3},{"timestamp":200,"x":-0.1,"y":-0.2,"z":-0.3}]})");
  EXPECT_EQ(target.samples, (std::vector<Sample>{{1, 0.5f, -1, 9.81f, 0.1f, 0.2f, 0.3f}, {2, 2, 3, 4, -0.1f, -0.2f, -0.3f}, {3, 5, 6, 7, 0, 0, 0}}));
  target.samples.clear();
  format->ToAxisData2(R"({"accel":[{"timestamp":9,"x":1,"y":1,"z":1}]})");
  EXPECT_EQ(target.samples, (std::vector<Sample>{{9, 1, 1, 1, 0, 0, 0}}));
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

// The layer handing the converter a payload of its own while a payload is handed on: the inner
// one goes out whole in between, and the outer one goes on where it was with its own readings.
TEST_F(DeviceDataFormatTest, APayloadSentWhileOneIsHandedOnGoesOutInBetween) {
  struct Nesting : RecordingTarget {
    DeviceDataFormat* format = nullptr;
    bool sent = false;
    void ToAxisData(int64_t t, float ax, float ay, float az, float gx, float gy, float gz) override {
      RecordingTarget::ToAxisData(t, ax, ay, az, gx, gy, gz);
      if (sent) return;
      // Set before the nested call, or the inner samples would each send the payload again without
      // end.
      sent = true;
      // The inner payload is longer than the outer one and has no gyro list, so if both shared one
      // record the outer's last sample could not come out as {2, 2, 0, 0, 6, 0, 0}.
      format->ToAxisData2(R"({"accel":[{"timestamp":10,"x":10},{"timestamp":11,"x":11},{"timestamp":12,"x":12},{"timestamp":13}]})");
    }
  } nesting;
  nesting.format = format;
  format->Init(&nesting);
  format->ToAxisData2(R"({"accel":[{"timestamp":1,"x":1},{"timestamp":2,"x":2}],"gyro":[{"x":5},{"x":6}]})");
  EXPECT_EQ(nesting.samples, (std::vector<Sample>{{1, 1, 0, 0, 5, 0, 0},
                                                  {10, 10, 0, 0, 0, 0, 0},
                                                  {11, 11, 0, 0, 0, 0, 0},
                                                  {12, 12, 0, 0, 0, 0, 0},
                                                  {13, 0, 0, 0, 0, 0, 0},
                                                  {2, 2, 0, 0, 6, 0, 0}}));
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

// Each text leaves accel missing or empty, so the converter returns before it looks at the target.
// A gyro list alone yields no samples.
TEST_F(DeviceDataFormatTest, NothingToHandOnIsSilent) {
  for (const char* text : {R"({"accel":[]})", "{}", R"({"gyro":[{"x":1}]})", R"({"accel":null})"}) format->ToAxisData2(text);
  EXPECT_TRUE(target.samples.empty());
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(DeviceDataFormatTest, AFailureEndsThatPayloadOnlyWithOneWarning) {
  format->ToAxisData2("not json");
  EXPECT_EQ(log.Count(LogType::Warning, "ToAxisData Error："), 1);
  // A value of the wrong type fails the whole payload before any sample goes out.
  format->ToAxisData2(R"({"accel":[{"timestamp":1,"x":1},{"timestamp":2,"x":"2"}]})");
  EXPECT_TRUE(target.samples.empty());
  EXPECT_EQ(log.Count(LogType::Warning, "ToAxisData Error：QuendaAxisData2: \"accel[1].x\" is not a number"), 1);
  // The layer failing at its second sample keeps the first, drops the rest.
  target.failAt = 1;
  // The first reading is stored, the second throws while the count is 1, and the third is never
  // tried.
  format->ToAxisData2(R"({"accel":[{"timestamp":1},{"timestamp":2},{"timestamp":3}]})");
  EXPECT_EQ(target.samples.size(), 1u);
  EXPECT_EQ(log.Count(LogType::Warning, "ToAxisData Error：the layer threw at sample 1"), 1);
  target.failAt = -1;
  // One kept sample plus this one makes two: the failure before did not carry over into the next
  // payload.
  format->ToAxisData2(R"({"accel":[{"timestamp":4}]})");
  EXPECT_EQ(target.samples.size(), 2u);
}

// The payload needs a reading here, because an empty list would return before the missing target
// is noticed.
TEST_F(DeviceDataFormatTest, WithoutAHostControllerEveryPayloadWarns) {
  format->Init(nullptr);
  format->ToAxisData2(R"({"accel":[{"timestamp":4}]})");
  EXPECT_EQ(log.Count(LogType::Warning, "ToAxisData Error：no host controller"), 1);
}

// root and queue are declared ahead of writer because it is built from both. Destruction runs in
// reverse, so the queue outlives the writer as its constructor asks.
class AxisDataWriterTest : public ::testing::Test {
 protected:
  tavrel::test::TempDir root;
  AxisDataQueue queue;
  AxisDataWriter writer{root.Str(), queue};
  std::string FileText() const { return tavrel::test::ReadFile(root.Path() / "AxisDataFile.txt"); }
};

TEST_F(AxisDataWriterTest, WritesAtMostTwoHundredTextsAPass) {
  // Toggle empties the queue, so it has to come before the texts are queued.
  writer.Toggle(true);
  for (int i = 0; i < 450; ++i) queue.Enqueue("line " + std::to_string(i) + "\n");
  size_t lines = 0;
  std::vector<size_t> perPass;
  for (int pass = 0; pass < 4; ++pass) {
    writer.Pass();
    const std::string text = FileText();
    const size_t now = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // The file is only appended to, so the growth in line count is what this pass wrote: 450 texts
    // go out as 200, 200 and 50, and the fourth pass finds nothing.
    perPass.push_back(now - lines);
    lines = now;
  }
  EXPECT_EQ(perPass, (std::vector<size_t>{200, 200, 50, 0}));
  const std::string text = FileText();
  EXPECT_EQ(text.substr(0, 14), "line 0\nline 1\n");
  EXPECT_EQ(text.substr(text.size() - 9), "line 449\n");
}

TEST_F(AxisDataWriterTest, OffDiscardsTheQueueAndLeavesTheFileAloneOnDeletesAnEarlierOne) {
  root.Write("AxisDataFile.txt", "earlier\n");
  queue.Enqueue("x\n");
  // Recording starts off, so this pass discards "x" and does not touch the file.
  writer.Pass();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(FileText(), "earlier\n");
  // Queued before the switch goes on, so it must not end up in the new recording.
  queue.Enqueue("stale\n");
  writer.Toggle(true);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "AxisDataFile.txt"));
  EXPECT_EQ(queue.Count(), 0u);
  // The byte \xff is not valid UTF-8; it shows that texts are neither checked nor converted on the
  // way to the file.
  queue.Enqueue("名字 \xff\n");
  writer.Pass();
  EXPECT_EQ(FileText(), "名字 \xff\n");  // written as given
}

TEST_F(AxisDataWriterTest, TheWorkerHasItsOwnNumbersAndStops) {
  writer.Start();
  ASSERT_NE(writer.Worker(), nullptr);
  EXPECT_EQ(writer.Worker()->GetThreadId(), AxisDataWriter::kThreadId);
  // Read straight after Start, well within the 5 s first delay, so the test does not depend on a
  // pass having run.
  EXPECT_EQ(writer.Worker()->ThreadState(), ThreadState::Busing);
  writer.Stop();
  EXPECT_FALSE(writer.Running());
}

TEST_F(AxisDataWriterTest, AFileThatCannotBeWrittenWarns) {
  tavrel::test::LogRecorder log;
  // The parent folder does not exist, so the file cannot be made. The fixture's own writer is
  // never started, so nothing else takes the text from the shared queue.
  AxisDataWriter broken{root.Str() + "/missing-folder", queue};
  broken.Toggle(true);
  queue.Enqueue("x");
  broken.Pass();
  EXPECT_EQ(log.Count(LogType::Warning, "axis data not written"), 1);
}

}  // namespace
}  // namespace Common
