// The token encoder's JSON serializer in the host API, run in the real runtime with the JSON
// library resolved from the runtime's assembly cache: a record's round trip (quotes and
// non-ASCII text escaped and back, lists and maps), and texts that are not the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "engine/script/ScriptDomain.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class JsonSerializer : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (IsSkipped()) return;
    domain = std::make_unique<ScriptDomain>("json");
    LoadLayer(*domain, "TestLayers/JsonProbe.dll", "JsonProbe.dll");
    probe = domain->FindClass("HotFixDomain.JsonProbe");
    ASSERT_TRUE(probe);
  }
  std::unique_ptr<ScriptDomain> domain;
  ScriptClass probe;
};

}  // namespace

TEST_F(JsonSerializer, ARecordGoesToJsonAndBackWhole) {
  const std::string out = probe.FindMethod("RoundTrip", 0).CallStatic<std::string>();
  EXPECT_EQ(out, "{\"sub\":\"boxer \\\"7\\\"\u00e9\u62f3\",\"exp\":4102444800,\"rounds\":[3,1,2],\"extra\":{\"band\":\"left\"}}"
                 "|boxer \"7\"\u00e9\u62f3,4102444800,3:1:2,left");
}

TEST_F(JsonSerializer, TextsThatAreNotTheRecordFailInTheCaller) {
  const struct {
    const char* json;
    const char* result;
  } cases[] = {
      {R"({"sub":"a","unknown":1})", "sub=a"},   // fields it does not know are passed over
      {"null", "null"},
      {R"({"sub":"a")", "JsonSerializationException"},  // cut short
      {"<html>", "JsonReaderException"},
      {R"({"exp":"soon"})", "JsonSerializationException"},  // wrong type
      {R"([1,2])", "JsonSerializationException"},
  };
  const ScriptMethod read = probe.FindMethod("Read", 1);
  for (const auto& c : cases) EXPECT_EQ(read.CallStatic<std::string>(std::string(c.json)), c.result) << c.json;
}
