// The vendor resource answer read from JSON texts as the service may send them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device/QuendaResReturn.h"

using Tavrel::QuendaResReturn;
using Tavrel::QuendaResReturnChild;

namespace {

// One row of the table. The expected values count only when `reads` is true, and `error` only when
// it is false.
struct JsonCase {
  const char* name;
  std::string json;
  bool reads;
  bool hasData;
  std::string path, url;
  int32_t status;
  std::string error;  // part of the error text when it does not read
};

class QuendaResReturnJson : public ::testing::TestWithParam<JsonCase> {};

}  // namespace

TEST_P(QuendaResReturnJson, ReadsByExactKeysAndRefusesWhatIsNotTheRecord) {
  const JsonCase& c = GetParam();
  // Starts as a non-empty text so that the check for "" below proves a successful read clears it.
  std::string error = "unchanged";
  const std::optional<QuendaResReturn> r = QuendaResReturn::FromJson(c.json, &error);
  // Asserts rather than expects, because the lines below dereference the result.
  ASSERT_EQ(r.has_value(), c.reads) << error;
  if (!c.reads) {
    // Looks for a part of the text, so a refused row must give a non-empty one: an empty string is
    // found in any text.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(r->status, c.status);
  ASSERT_EQ(r->data.has_value(), c.hasData);
  if (c.hasData) {
    EXPECT_EQ(r->data->path, c.path);
    EXPECT_EQ(r->data->url, c.url);
  }
}

// A key in the wrong case counts as unknown, not as an error: {"Data":{"url":"u"},"Status":5}
// reads with no data and status 0, not 5. A null `data` reads as absent, while null as the whole
// text gives no record. The row names become test names, so they must stay unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuendaResReturnJson,
    ::testing::Values(
        JsonCase{"Full", R"({"data":{"path":"/tv/version.txt","url":"https://cdn.test/r/version.txt"},"status":200})", true, true,
                 "/tv/version.txt", "https://cdn.test/r/version.txt", 200, ""},
        JsonCase{"ExtraKeysIgnored", R"({"msg":"ok","data":{"url":"u","size":3},"status":0})", true, true, "", "u", 0, ""},
        JsonCase{"DataMissing", R"({"status":403})", true, false, "", "", 403, ""},
        JsonCase{"DataNull", R"({"data":null,"status":1})", true, false, "", "", 1, ""},
        JsonCase{"KeysMatchCase", R"({"Data":{"url":"u"},"Status":5})", true, false, "", "", 0, ""},
        JsonCase{"EmptyObject", "{}", true, false, "", "", 0, ""},
        JsonCase{"Null", "null", false, false, "", "", 0, "null"},
        JsonCase{"NotJson", "<html>502 Bad Gateway</html>", false, false, "", "", 0, "not JSON"},
        JsonCase{"CutShort", R"({"data":{"url":"htt)", false, false, "", "", 0, "not JSON"},
        JsonCase{"Array", "[1,2]", false, false, "", "", 0, "not a JSON object"},
        JsonCase{"StatusText", R"({"status":"200"})", false, false, "", "", 0, "\"status\" is not a 32-bit whole number"},
        JsonCase{"UrlNumber", R"({"data":{"url":7}})", false, false, "", "", 0, "\"data.url\" is not a text"},
        JsonCase{"DataText", R"({"data":"x"})", false, false, "", "", 0, "\"data\" is not an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuendaResReturn, WritesJsonThatReadsBackTheSame) {
  QuendaResReturn record;
  record.status = -7;
  // Quotes, a backslash, a newline, a tab and the control byte 1 may stand in a JSON string only
  // when escaped, so this fails if the writer misses one.
  record.data = QuendaResReturnChild{"/a \"b\"\\c", "https://x/\n\t\x01"};
  const auto back = QuendaResReturn::FromJson(record.ToJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->status, -7);
  ASSERT_TRUE(back->data.has_value());
  EXPECT_EQ(back->data->path, record.data->path);
  EXPECT_EQ(back->data->url, record.data->url);
  // Absent data must come back absent, not as a child with two empty strings.
  EXPECT_FALSE(QuendaResReturn::FromJson(QuendaResReturn{}.ToJson())->data.has_value());
}
