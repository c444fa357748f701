// The device records read from the texts the plugin sends, and written back.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "device/DeviceRecords.h"

namespace Tavrel {
namespace {

// The values 1.5, -2 and 0.25 are exact in binary, so plain equality holds for the floats. The
// missing gyro key leaves its optional unset, which is not the same as an empty list.
TEST(DeviceRecords, MotionPayloadWithOnlyOneAccelReading) {
  const auto r = QuendaAxisData2::FromJson(R"({"accel":[{"timestamp":5,"x":1.5,"y":-2,"z":0.25}]})");
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->accel);
  ASSERT_EQ(r->accel->size(), 1u);
  const QuendaAxisChildData2& a = r->accel->front();
  EXPECT_EQ(a.timestamp, 5);
  EXPECT_EQ(a.x, 1.5f);
  EXPECT_EQ(a.y, -2.0f);
  EXPECT_EQ(a.z, 0.25f);
  EXPECT_FALSE(r->gyro.has_value());
}

TEST(DeviceRecords, PluginKeysMatchWithoutRegardToCaseAndUnknownKeysAreIgnored) {
  const auto health = HealthData::FromJson(R"({"Kcal":12,"HEART":90,"dur":30,"extra":1})");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->kcal, 12);
  EXPECT_EQ(health->heart, 90);
  EXPECT_EQ(health->dur, 30);
  // The stamp is 2^53 + 1. Going through a double would turn it into 9007199254740992, so it has
  // to be read as an integer.
  const auto motion = QuendaAxisData2::FromJson(R"({"ACCEL":[{"TimeStamp":9007199254740993,"X":1}],"Gyro":[],"more":{"a":[1]}})");
  ASSERT_TRUE(motion && motion->accel && motion->gyro);
  EXPECT_EQ(motion->accel->at(0).timestamp, 9007199254740993);  // beyond a double's exact range
  EXPECT_EQ(motion->accel->at(0).x, 1.0f);
  EXPECT_TRUE(motion->gyro->empty());
  // The records the game layer reads match exactly.
  const auto account = QuendaAccountInfo::FromJson(R"({"Name":"x","name":"y"})");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->name, "y");
}

TEST(DeviceRecords, KeysInAnyOrderFindTheirFieldsAndARepeatedKeyKeepsItsLastValue) {
  // z comes twice and ends as 4. The later null for y does not undo the 2 read before it.
  const auto reading = QuendaAxisChildData2::FromJson(R"({"z":3,"y":2,"other":0,"TIMESTAMP":7,"x":1,"z":4,"y":null})");
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->timestamp, 7);
  EXPECT_EQ(reading->x, 1.0f);
  EXPECT_EQ(reading->y, 2.0f);
  EXPECT_EQ(reading->z, 4.0f);
  const auto health = HealthData::FromJson(R"({"dur":3,"dur":4,"heart":2,"kcal":1})");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->kcal, 1);
  EXPECT_EQ(health->heart, 2);
  EXPECT_EQ(health->dur, 4);
  std::string error;
  // The second reading has its keys in the other order and a text for x. The reason must name that
  // reading by its index, counted from zero, whatever the order of the keys.
  EXPECT_FALSE(QuendaAxisData2::FromJson(R"({"gyro":[],"accel":[{"x":1},{"y":2,"x":"a"}]})", &error));
  EXPECT_NE(error.find("\"accel[1].x\""), std::string::npos) << error;
}

TEST(DeviceRecords, AKeyThatDiffersInOneLetterOrInLengthIsAnotherKey) {
  // Keys of every length the comparison tells apart by words or by letters, each missed at the
  // front, inside and at the end.
  const struct {
    const char* key;
    bool matches;
  } cases[] = {
      {"MANUFACTURER", true}, {"XANUFACTURER", false}, {"MANUFXCTURER", false}, {"MANUFACTURES", false},
      {"MANUFACTURE", false}, {"MANUFACTURERS", false}, {"manufacturer", false},
  };
  for (const auto& c : cases) {
    // BRAND and DEVICE follow the tested key, so a near miss must be skipped without disturbing
    // the keys behind it.
    const auto info = AndroidDeviceInfo::FromJson(std::string("{\"") + c.key + "\":\"v\",\"BRAND\":\"b\",\"DEVICE\":\"d\"}");
    ASSERT_TRUE(info) << c.key;
    // A missed key counts as unknown: the read succeeds and the field keeps its empty default.
    EXPECT_EQ(info->MANUFACTURER, c.matches ? "v" : "") << c.key;
    EXPECT_EQ(info->BRAND, "b");
    EXPECT_EQ(info->DEVICE, "d");
  }
  for (const char* near : {"BRANX", "XRAND", "BRXND", "DEVICX", "XEVICE"}) {
    const auto info = AndroidDeviceInfo::FromJson(std::string("{\"") + near + "\":\"v\"}");
    ASSERT_TRUE(info) << near;
    // The joined text is empty only if both fields are, so one check covers a wrong match on
    // either.
    EXPECT_EQ(info->BRAND + info->DEVICE, "") << near;
  }
  for (const char* near : {"sey", "xex", "sx"}) {
    // The near key comes after the real one. If it matched by mistake, the last value would win
    // and sex would become "1".
    const auto account = QuendaAccountInfo::FromJson(std::string("{\"sex\":\"2\",\"") + near + "\":\"1\"}");
    ASSERT_TRUE(account) << near;
    EXPECT_EQ(account->sex, "2") << near;
  }
}

TEST(DeviceRecords, EmptyObjectAndNullsKeepTheDefaults) {
  // The third text has white space before, inside and after the object, which JSON allows.
  for (const char* text : {"{}", R"({"kcal":null,"heart":null})", " \n{ }\t"}) {
    const auto r = HealthData::FromJson(text);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->kcal, 0);
    EXPECT_EQ(r->heart, 0);
    EXPECT_EQ(r->dur, 0);
  }
  const auto info = QuendaDeviceInfo::FromJson("{}");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name + info->model + info->did, "");
  // A null list reads like a missing one: the optional stays unset rather than holding an empty
  // list.
  const auto motion = QuendaAxisData2::FromJson(R"({"accel":null})");
  ASSERT_TRUE(motion);
  EXPECT_FALSE(motion->accel.has_value());
}

// name becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
// or underscores. text is a std::string because one case holds a NUL byte.
struct BadText {
  const char* name;
  std::string text;
  std::string error;  // part of the reason
};

class DeviceRecordsBadInput : public ::testing::TestWithParam<BadText> {};

// Looks for parts of the reason only: the label of the record, and the piece given by the case.
TEST_P(DeviceRecordsBadInput, FailsWholeWithTheReasonAndWhere) {
  std::string error;
  EXPECT_FALSE(QuendaAxisData2::FromJson(GetParam().text, &error).has_value());
  EXPECT_NE(error.find("QuendaAxisData2: "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// NulInside passes its length, 15: twelve characters of a whole object, the NUL and two braces.
// Without the length the string would stop at the NUL and read as good JSON. NotUtf8 puts its bad
// bytes under a key the record does not have, and still fails. 1e39 is far beyond a float, while
// -3.4028236e38 lies just past the point where rounding gives infinity instead of the largest
// float.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceRecordsBadInput,
    ::testing::Values(BadText{"Empty", "", "not JSON"}, BadText{"Malformed", R"({"accel":[{"x":1})", "not JSON"},
                      BadText{"NotUtf8", "{\"accel\":[{\"x\":1}],\"name\":\"\xff\xfe\"}", "not JSON"},
                      BadText{"NulInside", std::string("{\"accel\":[]}\0{}", 15), "not JSON"},
                      BadText{"Null", "null", "null"}, BadText{"Array", "[]", "not a JSON object"},
                      BadText{"ListIsObject", R"({"accel":{"x":1}})", "\"accel\" is not a list"},
                      BadText{"ReadingIsNumber", R"({"accel":[1]})", "\"accel[0]\" is not an object"},
                      BadText{"AxisIsText", R"({"accel":[{"x":1},{"x":"2"}]})", "\"accel[1].x\" is not a number"},
                      BadText{"StampIsFraction", R"({"gyro":[{"timestamp":1.5}]})", "\"gyro[0].timestamp\" is not a 64-bit whole number"},
                      BadText{"AxisTooLargeForFloat", R"({"accel":[{"y":1e39}]})", "\"accel[0].y\" is out of the single-precision range"},
                      BadText{"AxisRoundsToInfinity", R"({"accel":[{"y":-3.4028236e38}]})", "\"accel[0].y\" is out of the single-precision range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceRecords, WholeNumbersOutsideTheirRangeAndWrongTypesFail) {
  std::string error;
  // 2147483648 is 2^31, one more than a 32-bit signed integer holds.
  EXPECT_FALSE(HealthData::FromJson(R"({"kcal":2147483648})", &error));
  EXPECT_NE(error.find("\"kcal\" is not a 32-bit whole number"), std::string::npos) << error;
  EXPECT_FALSE(QuendaDeviceInfo::FromJson(R"({"name":1})", &error));
  EXPECT_NE(error.find("\"name\" is not a text"), std::string::npos) << error;
  // The text "true" is not converted to a boolean.
  EXPECT_FALSE(QuendaDeviceStateData::FromJson(R"({"isConnected":"true"})", &error));
  EXPECT_NE(error.find("\"isConnected\" is not true or false"), std::string::npos) << error;
  EXPECT_FALSE(BoxingScanChildResult::FromJson(R"({"scanByte":[1,"2"]})", &error));
  EXPECT_NE(error.find("\"scanByte[1]\" is not a 32-bit whole number"), std::string::npos) << error;
}

// Texts the quick reader takes, and texts it leaves to the full reader, read as the full reader
// alone reads them: the same record, or the same failure with the same reason.
template <class R>
void ExpectSameAsFullRead(const std::string& text, bool quickTakes) {
  R quick;
  // Pins which reader takes the text, so a text that moves from one to the other fails here even
  // when the result is the same.
  EXPECT_EQ(json::QuickRead(text, quick, false), quickTakes) << text;
  R full;
  std::string fullError, error;
  // Uses the same label as the ReadRecord call below, since the two reasons are compared word for
  // word.
  const bool fullReads = json::FullRead(text, full, false, &fullError, "record");
  const std::optional<R> read = json::ReadRecord<R>(text, &error, "record");
  ASSERT_EQ(read.has_value(), fullReads) << text << ": " << error;
  EXPECT_EQ(error, fullError) << text;
  if (read) EXPECT_EQ(read->ToJson(), full.ToJson()) << text;
  // Checks the quick reader's own record too, not just what ReadRecord returned.
  if (quickTakes && fullReads) EXPECT_EQ(quick.ToJson(), full.ToJson()) << text;
}

TEST(DeviceRecords, TheQuickReaderReadsAsTheFullReader) {
  struct Case {
    const char* text;
    bool quickTakes;
  };
  const Case readings[] = {
      {R"({"timestamp":1700000000000,"x":-0.0318,"y":0.1426,"z":9.8769})", true},
      {R"({"TimeStamp":1, "X" : 5e-1 ,"y":-2,"z":3E2})", true},
      {R"({"x":null,"y":1,"x":2})", true},
      {R"({"x":-0,"y":-0.0,"z":123456789012345678})", true},
      // An unknown key: its value is checked by the full reader alone.
      {R"({"timestamp":1,"extra":1})", false},
      {R"({"timestamp":1,"extra":{"deep":[1,2,tru]}})", false},
      {R"({"\u0078":2})", false},
      // Twenty digits: the quick reader's own number kernel misreads some of these.
      {R"({"x":0.47777777777777777777})", false},
      {R"({"x":123456789012345678901})", false},
      {R"({"x":-9223372036854775809})", false},
      {R"({"timestamp":1.5})", false},
      {R"({"timestamp":9223372036854775808})", false},
      {R"({"x":"1"})", false},
      {R"({"x":1,})", false},
      {R"({"x":1} {})", false},
      {R"({"x":1}])", false},
      {R"([{"x":1}])", false},
      {"null", false},
      {"", false},
  };
  for (const Case& c : readings) ExpectSameAsFullRead<QuendaAxisChildData2>(c.text, c.quickTakes);
  // A null among the readings is taken by the quick reader, while a bare number in the same place
  // is not. An unknown key inside a reading sends the whole payload to the full reader.
  const Case payloads[] = {
      {R"({"accel":[{"x":1},null,{"y":2}],"gyro":null})", true},
      {R"({"accel":[],"gyro":[{"timestamp":3}]})", true},
      {R"({"accel":[{"x":1,"w":2}]})", false},
      {R"({"accel":[{"x":1}],"gyro":[{"x":true}]})", false},
      {R"({"accel":[{"x":1}, 2]})", false},
      {R"({"accel":[{"x":1}})", false},
  };
  for (const Case& c : payloads) ExpectSameAsFullRead<QuendaAxisData2>(c.text, c.quickTakes);
  // Escapes inside a value stay with the quick reader, unlike the escaped key among the readings
  // above.
  const Case texts[] = {
      {R"({"name":"band \"7\" \u00e9","model":"","did":null})", true},
      {"{\"name\":\"bad \xff byte\"}", false},
      {R"({"name":"a","model":7})", false},
  };
  for (const Case& c : texts) ExpectSameAsFullRead<QuendaDeviceInfo>(c.text, c.quickTakes);
}

// Writing and reading back gives the same record, texts with escapes and odd bytes included.
template <class R>
void ExpectRoundTrip(const R& record) {
  // The records have no equality operator, so the text written from the record read back is
  // compared with the first text.
  const std::string text = record.ToJson();
  std::string error;
  const auto back = R::FromJson(text, &error);
  ASSERT_TRUE(back) << error << " in " << text;
  EXPECT_EQ(back->ToJson(), text);
}

// A text read in place, where the bytes past its end are left over from a longer text: the
// read ends at the text's end, so a cut text still fails and a whole one reads as copied.
TEST(DeviceRecords, ATextReadInPlaceEndsAtItsLength) {
  struct Case {
    std::string text, leftOver;
    bool reads;
  };
  // In the three cut cases text and leftOver together make complete JSON, so a reader that ran
  // past the end could take them as good. The last one is cut inside a number: 12 must not be read
  // as 1234.
  const Case cases[] = {
      {R"({"accel":[{"timestamp":1,"x":2}]})", R"(,"gyro":[{"x":3}]})", true},
      {R"({"accel":[{"timestamp":1,"x":2)", R"(}]})", false},
      {R"({"accel":[{"timestamp":1,"x":2}],"gyro":[{"x":)", R"(3}]})", false},
      {R"({"accel":[{"timestamp":12)", R"(34}]})", false},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text + c.leftOver + std::string(2 * simdjson::SIMDJSON_PADDING, '}');
    // Cuts the length back to the real text while the storage behind it remains; the next check
    // asks whether that room is enough for reading in place.
    buffer.resize(c.text.size());
    ASSERT_TRUE(json::ReadsInPlace(buffer)) << c.text;
    std::string inPlaceError, copiedError;
    const auto inPlace = json::ReadRecord<QuendaAxisData2>(buffer, &inPlaceError, "payload", true);
    const auto copied = json::ReadRecord<QuendaAxisData2>(c.text, &copiedError, "payload");
    EXPECT_EQ(inPlace.has_value(), c.reads) << c.text << ": " << inPlaceError;
    // The reasons must agree as well, so a caller cannot tell from a failure which way the text
    // was read.
    EXPECT_EQ(inPlaceError, copiedError) << c.text;
    if (inPlace && copied) EXPECT_EQ(inPlace->ToJson(), copied->ToJson()) << c.text;
  }
  // A string of two characters has too little memory behind it, so it would have to be copied
  // first.
  EXPECT_FALSE(json::ReadsInPlace(std::string("{}")));
}

// A record read again from each text in turn reads as a record read afresh from it: what a text
// does not name (or names as null) is the default again, lists are as long as the text's.
TEST(DeviceRecords, ARecordReadAgainReadsAsIfReadAfresh) {
  // The order matters, as each text meets what the one before left behind. The second shortens the
  // list from two to one and must lose macAddress "a"; the third unsets the list; the fourth fails
  // at sortNo after its list was read; the fifth must still start from defaults; the last clears
  // everything.
  const char* const texts[] = {
      R"({"list":[{"accelerationX":1,"angularZ":2},{"angularX":3}],"macAddress":"a","sortNo":4})",
      R"({"list":[{"accelerationY":5}],"sortNo":6})",
      R"({"macAddress":"b","list":null})",
      R"({"list":[],"sortNo":"not a number"})",
      R"({"list":[{"angularY":7},{"angularY":8},{"angularY":9}]})",
      "{}",
  };
  // Stands outside the loop on purpose: the same record is read into again for each text, while
  // fresh is new every time.
  RealtimeAxis again;
  for (const char* text : texts) {
    std::string freshError, againError;
    const auto fresh = json::ReadRecord<RealtimeAxis>(text, &freshError, "axis");
    const bool read = json::ReadRecordAgain(text, again, &againError, "axis");
    EXPECT_EQ(read, fresh.has_value()) << text;
    EXPECT_EQ(againError, freshError) << text;
    if (fresh && read) EXPECT_EQ(again.ToJson(), fresh->ToJson()) << text;
  }
}

TEST(DeviceRecords, EveryRecordWritesJsonThatReadsBackTheSame) {
  QuendaAxisData2 motion;
  motion.accel = {{1, 0.1f, -3.25f, 1e-7f}, {9007199254740993, 0, 0, 0}};
  // An empty list, next to the unset lists of the default record tested below: the two are
  // different states and each must come back as it was.
  motion.gyro = std::vector<QuendaAxisChildData2>{};
  ExpectRoundTrip(motion);
  ExpectRoundTrip(QuendaAxisData2{});
  ExpectRoundTrip(HealthData{-1, 2147483647, 0});
  // The last text has six characters, with a line feed, a tab and the control character 1, which
  // JSON strings can hold only as escapes.
  ExpectRoundTrip(QuendaDeviceInfo{"band \"7\"", "Q\\1", std::string("a\nb\tc\x01", 6)});
  ExpectRoundTrip(AndroidDeviceInfo{"quenda", "brand", "board", "dev", "model"});
  ExpectRoundTrip(QuendaAccountInfo{"f", "名字", "acc", "https://x/i.png"});
  ExpectRoundTrip(QuendaDeviceStateData{"1", true, "80"});
  ExpectRoundTrip(QuendaAxisData{1, 2, 3, 4, 5, 6, 7.5f});
  RealtimeAxis realtime;
  // 1e300 fits a double but not a float, so these fields must not pass through single precision.
  realtime.list = {{0.1, 0.2, 0.3, 1e300, -4, 5}};
  realtime.macAddress = "AA:BB";
  realtime.sortNo = 3;
  ExpectRoundTrip(realtime);
  ExpectRoundTrip(BoxingData{"m", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  BoxingHisData history;
  history.Datas = {{"1", "2", "3", "4", "5", "6", "7"}};
  ExpectRoundTrip(history);
  ExpectRoundTrip(BoxingResultData{"d", "m"});
  // bleDevice stays null here; it has no key in the mapping, so it could not come back from the
  // text.
  BoxingScanChildResult scan;
  scan.deviceName = "W";
  scan.deviceRssi = -60;
  scan.isOtaMode = true;
  scan.scanByte = std::vector<int32_t>{0, 255};
  ExpectRoundTrip(scan);
  // Fixes the exact text: keys in the order kcal, heart, dur, without spaces.
  EXPECT_EQ((HealthData{12, 90, 30}.ToJson()), R"({"kcal":12,"heart":90,"dur":30})");
}

TEST(DeviceRecords, TheLargestFloatsReadBackAsWritten) {
  // The shortest text of the largest float (3.4028235e+38) is above it as a double; a reader
  // that compared with the float's own value refused what the writer had just written.
  QuendaAxisChildData2 extreme{1, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), std::numeric_limits<float>::min()};
  ExpectRoundTrip(extreme);
  // Both numbers are slightly beyond the largest float yet still round to it, so they are
  // accepted. The -3.4028236e38 among the bad texts is a little further out and is refused.
  const auto read = QuendaAxisChildData2::FromJson(R"({"x":3.4028235e38,"y":-3.40282356e38})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->x, std::numeric_limits<float>::max());
  EXPECT_EQ(read->y, -std::numeric_limits<float>::max());
}

// JSON has no NaN or infinity. They are written as null, and null keeps a field's default, so both
// come back as 0 and not as the value that was set.
TEST(DeviceRecords, ValuesJsonCannotHoldAreWrittenAsNull) {
  QuendaAxisData sample;
  sample.ax = std::numeric_limits<float>::quiet_NaN();
  sample.gx = std::numeric_limits<float>::infinity();
  const auto back = QuendaAxisData::FromJson(sample.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ax, 0.0f);
  EXPECT_EQ(back->gx, 0.0f);
}

}  // namespace
}  // namespace Tavrel
