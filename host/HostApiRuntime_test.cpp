// The layer's runtimes in the host API: the protocol-buffers runtime (encodings against vectors
// worked out by hand from the wire format, round trips, malformed and hostile input, refused
// writes) and the message adaptor, from C# and driven by the host's native adaptor. Runs in a
// domain with the host API and the Runtimes test layer, under the JIT and in the interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/CryptoApi.h"
#include "engine/script/Adapt_IMessage.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRuntime.h"
#include "host/HostApi.h"
#include "host/MonoLayerDomain.h"
#include "settings/AppConfig.h"

namespace {

// Throws when the file can't be opened, so a build output that isn't there shows up as its path
// and not as an empty assembly. Binary mode keeps the bytes as they are on every platform.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the hex of a base-128 varint: seven bits a byte, lowest first, with the top bit set on
// each byte but the last. For 150 the first byte is 0x16 | 0x80 = 96 and the next is 01, so the
// result is "9601".
std::string Varint(uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The body runs once even for 0, which still takes one byte ("00"); Nodes needs that for the
  // empty innermost child.
  do {
    const uint8_t b = static_cast<uint8_t>((v & 0x7f) | (v >= 0x80 ? 0x80 : 0));
    hex += digits[b >> 4];
    hex += digits[b & 15];
    v >>= 7;
  } while (v);
  return hex;
}

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// A chain of `depth` nodes, each the child (field 1) of the one before.
std::string Nodes(int depth) {
  // The headers are built from the innermost level outwards, because each one states the length of
  // everything inside it. Only depth - 1 are needed: the outermost node is the input itself and
  // has no header, so a depth of 1 gives an empty string.
  std::vector<std::string> headers;
  size_t inner = 0;  // bytes of the innermost levels so far
  for (int i = 1; i < depth; ++i) {
    headers.push_back("0a" + Varint(inner));
    // Two hex digits make one byte, hence the halving. For depth 3 the first header is "0a00",
    // which makes inner 2, and the second is "0a02".
    inner += headers.back().size() / 2;
  }
  std::string hex;
  // The outermost header was made last but comes first on the wire, so the list is joined
  // backwards: depth 3 gives "0a020a00".
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) hex += *it;
  return hex;
}

// Base64url without padding, and a token signed with an HMAC built here on OpenSSL's SHA-256:
// the encoder's result worked out by another implementation.
std::string Base64Url(const std::string& bytes) {
  // The URL alphabet ends in - and _ where plain base64 has + and /.
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t comes before the shift because a plain char may be signed; a byte of
    // 0x80 or more would otherwise smear ones over the higher bits.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    // A last group of one byte gives two characters and one of two bytes gives three, with no = to
    // fill it up. For the single byte "k" (0x6b) the count is min(4, 1 + 1) = 2 and the text is
    // "aw".
    const size_t chars = std::min<size_t>(4, bytes.size() - i + 1);
    for (size_t c = 0; c < chars; ++c) out += alphabet[(n >> (18 - 6 * c)) & 63];
  }
  return out;
}

// Returns the 32 raw bytes and not their hex, since HmacSha256 feeds the inner digest into the
// outer hash as bytes.
std::string Sha256(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  // The length is passed explicitly because a digest may hold zero bytes, at which a plain C
  // string would end.
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string HmacSha256(std::string key, const std::string& message) {
  // SHA-256 works on blocks of 64 bytes. A longer key is replaced by its digest first, and
  // whatever is then shorter than a block is filled with zeros; a key of exactly 64 bytes is used
  // as it is. The 200-byte key in the token test takes the hashing path.
  if (key.size() > 64) key = Sha256(key);
  key.resize(64, '\0');
  std::string inner(64, '\0'), outer(64, '\0');
  for (size_t i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(key[i] ^ 0x36);
    outer[i] = static_cast<char>(key[i] ^ 0x5c);
  }
  return Sha256(outer + Sha256(inner + message));
}

// The signature covers the encoded header and claims, and the tests compare whole tokens as text.
// The header's spelling and member order here must therefore match the encoder's byte for byte,
// and the claims go in exactly as given.
std::string OtherToken(const std::string& claims, const std::string& key) {
  const std::string unsigned_ = Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + Base64Url(claims);
  return unsigned_ + "." + Base64Url(HmacSha256(key, unsigned_));
}

// A probe's result that starts with what is expected (a failure's type and the start of its message).
testing::AssertionResult Begins(const std::string& result, const std::string& expected) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. An empty expected text would match any result.
  if (result.rfind(expected, 0) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << result << "\" does not start with \"" << expected << "\"";
}

// Each test gets a domain of its own with the host API and the Runtimes layer loaded, so static
// state set up in one, such as the JSON redirections, does not reach the next. Most tests call
// static C# probes that report success or a failure's type and message as text, which is then
// compared here.
class LayerRuntimes : public testing::Test {
 protected:
  void SetUp() override {
    domain_ = tavrel::hosttest::DomainWithHostApi("runtimes", "Runtimes");
    probe_ = domain_->FindClass("Runtimes.Probe");
    // A fatal failure in SetUp keeps the test body from running, so no test calls into a class
    // that was not found. TearDown still runs.
    ASSERT_TRUE(probe_);
  }
  void TearDown() override {
    // The order matters. The host's message adaptors hold objects of this domain and have to let
    // go before it unloads; the recorder has to exist before the reset, so that a warning logged
    // during the unload is counted.
    Tavrel::ReleaseHostApiObjects();
    log_ = std::make_unique<tavrel::test::LogRecorder>();
    domain_.reset();
    EXPECT_EQ(log_->Count(engine::LogType::Warning, "still held"), 0) << "the host API let go of every object of the domain";
  }

  // R comes first so that a caller can name the result type and leave the argument types to be
  // deduced. The C# method is found by its name and number of arguments, so the argument count at
  // the call must match the method's.
  template <class R = std::string, class... A>
  R Probe(const char* method, const A&... args) {
    return probe_.FindMethod(method, int(sizeof...(A))).template CallStatic<R>(args...);
  }

  // Each case of the probe `method` gives a result that starts with its expected text.
  struct Case {
    // Serves as the probe's argument as well as the label of a failure, so rewording it changes
    // which case the C# side is asked for.
    const char* what;
    const char* expected;
  };
  void ExpectEach(const char* method, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_TRUE(Begins(Probe(method, c.what), c.expected)) << c.what;
  }

  std::unique_ptr<engine::ScriptDomain> domain_;
  engine::ScriptClass probe_;
  std::unique_ptr<tavrel::test::LogRecorder> log_;
};

// The expected bytes start with the tag of field 1, which is 1 << 3 plus the wire type: 08 for a
// varint, 09 for eight fixed bytes, 0a for a length and its content, 0d for four fixed bytes. The
// sint kinds are zigzag encoded first, so 64 becomes 128 and is written as 8001.
TEST_F(LayerRuntimes, EachKindIsEncodedAsTheWireFormatSays) {
  const struct {
    const char* kind;
    // The value travels as text and the probe converts it to the kind. A zero byte is spelled as a
    // backslash and a 0, because a real one would end this C string; the row for it expects 61 00
    // 62.
    const char* value;
    const char* hex;
  } cases[] = {
      {"int32", "150", "089601"},
      {"int32", "-1", "08ffffffffffffffffff01"},  // a negative int32 takes ten bytes
      {"int64", "-2", "08feffffffffffffffff01"},
      {"uint64", "18446744073709551615", "08ffffffffffffffffff01"},
      {"sint32", "-1", "0801"},
      {"sint32", "1", "0802"},
      {"sint32", "-2147483648", "08ffffffff0f"},
      {"sint64", "-64", "087f"},
      {"sint64", "64", "088001"},
      {"bool", "true", "0801"},
      {"fixed32", "1", "0d01000000"},
      {"sfixed32", "-2", "0dfeffffff"},
      {"fixed64", "1", "090100000000000000"},
      {"float", "1", "0d0000803f"},
      {"float", "-2.5", "0d000020c0"},
      {"double", "1", "09000000000000f03f"},
      {"string", "testing", "0a0774657374696e67"},
      {"string", "\xc3\xa9", "0a02c3a9"},
      {"string", "a\\0b", "0a03610062"},
      {"string", "", "0a00"},
      {"bytes", "00ff", "0a0200ff"},
      {"packed", "3,270,86942", "0a06038e029ea705"},
      {"message", "", "0a00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Probe("Encode", c.kind, c.value), c.hex) << c.kind << " " << c.value;
}

TEST_F(LayerRuntimes, AMessageOfEveryFieldKindRoundTripsThroughArraysStreamsAndLengthPrefixes) {
  const std::string result = Probe("RoundTrip");
  // Fatal, because the searches below would only repeat the failure if the probe did not report
  // success.
  ASSERT_TRUE(Begins(result, "ok "));
  // The second message after the first and the byte after both were left in the stream.
  EXPECT_NE(result.find("then round 9, then byte 127: "), std::string::npos) << result;
  // The name mixes ASCII, characters of two and three UTF-8 bytes, a zero character and one
  // outside the basic plane, which C# holds as a surrogate pair. The probe prints them escaped, so
  // the result can be compared as plain ASCII.
  EXPECT_NE(result.find("id=-2147483648 name=\"boxer \\u00e9\\u62f3\\u0000\\ud83e\\udd4a\""), std::string::npos) << result;
  // The list holds both ends of the int32 range, and the tags include an empty text and one that
  // is a single zero character; none of these may be dropped or cut short.
  EXPECT_NE(result.find("punches=0,-1,1,2147483647,-2147483648,300 tags=\"\",\"jab\",\"\\u0000\""), std::string::npos) << result;
  EXPECT_NE(result.find("rounds=(1 180000)(2 360000)(3 540000) big=18446744073709551615 shift=-1 best=(3 -5)"), std::string::npos) << result;
}

TEST_F(LayerRuntimes, MalformedAndHostileInputFailsWithAClearErrorFromArraysAndStreams) {
  const std::string kTruncated = "Protobuf.InvalidProtocolBufferException: the input ended in the middle of a field";
  // The limit is 64 MiB, 64 * 1048576 bytes. It shows only where the reader can't tell how much
  // input is left: for a length of 256 MiB an array is known to be too short at once, while a
  // stream is stopped by the limit. A length of 32 MiB is under it, so the stream simply runs out.
  const std::string kSizeLimit = "Protobuf.InvalidProtocolBufferException: the input is larger than the size limit of 67108864 bytes";
  const struct {
    const char* what;
    // Adjacent literals separate the fields. In the row of unknown fields the last two carry field
    // number 1 with the wire types for four fixed bytes and for a length; neither may be taken for
    // the id, which stays 0.
    std::string hex;
    std::string fromArray;   // the start of the result
    std::string fromStream;  // the same when empty
  } cases[] = {
      {"empty", "", "ok id=0 name=\"\"", ""},
      {"unknown fields skipped", "a00605" "aa060161" "0d01020304" "0a0100", "ok id=0 name=\"\"", ""},
      {"varint cut", "08", kTruncated, ""},
      {"varint of 11 bytes", "08ffffffffffffffffffff01", "Protobuf.InvalidProtocolBufferException: a varint of more than 10 bytes", ""},
      {"text longer than the input", "1205616263", kTruncated, ""},
      {"length beyond 31 bits", "12ffffffff0f", "Protobuf.InvalidProtocolBufferException: a length of 4294967295 bytes", ""},
      {"2 GiB length, 1 byte", "12ffffffff07" "00", kTruncated, ""},
      {"256 MiB length", "12" + Varint(256u << 20) + "00", kTruncated, kSizeLimit},
      {"32 MiB length, 3 bytes", "12" + Varint(32u << 20) + "616263", kTruncated, ""},
      {"text not UTF-8", "1202c328", "Protobuf.InvalidProtocolBufferException: a text field that is not UTF-8", ""},
      {"field number 0", "00", "Protobuf.InvalidProtocolBufferException: a tag with field number 0", ""},
      {"wire type 7", "0f", "Protobuf.InvalidProtocolBufferException: a tag of wire type 7 (field 1)", ""},
      {"wire type 6", "0e", "Protobuf.InvalidProtocolBufferException: a tag of wire type 6 (field 1)", ""},
      {"tag beyond 32 bits", "80808080f001", "Protobuf.InvalidProtocolBufferException: a tag of more than 32 bits", ""},
      {"end group without start", "0c", "Protobuf.InvalidProtocolBufferException: an end-group tag (field 1) without its start", ""},
      {"group never ended", "0b" "0801", kTruncated, ""},
      {"group ended by another field", "0b14", "Protobuf.InvalidProtocolBufferException: the group of field 1 ends with the end tag of field 2", ""},
      {"groups nested 5000 deep", Repeat("0b", 5000) + Repeat("0c", 5000), "Protobuf.InvalidProtocolBufferException: groups nested deeper than 100", ""},
      {"packed value cut at its length", "5a01ff", kTruncated, ""},
      {"embedded message longer than the input", "6a050801", kTruncated, ""},
      {"embedded message with a stray end group", "6a010c", "Protobuf.InvalidProtocolBufferException: an end-group tag (field 1) without its start", ""},
      {"fixed64 cut", "19000000", kTruncated, ""},
  };
  for (const auto& c : cases) {
    for (const bool fromStream : {false, true}) {
      // The stream has an expectation of its own only where a row gives one; otherwise both
      // sources must fail with the same text.
      const std::string& expected = fromStream && !c.fromStream.empty() ? c.fromStream : c.fromArray;
      EXPECT_TRUE(Begins(Probe("Parse", c.hex, fromStream), expected)) << c.what << (fromStream ? " (stream)" : " (array)");
    }
  }
}

// Damaged copies of a good message read as a message or fail as malformed input, never with
// another exception (an index or an overflow of the reader's own), from arrays and streams.
TEST_F(LayerRuntimes, DamagedMessagesFailOnlyAsMalformedInput) {
  // Fixed seeds make a failure repeatable, and the seed is in the message for running it again.
  for (const int seed : {20261224, 7, 1234567}) {
    const std::string result = Probe("Damaged", seed, 2000);
    EXPECT_EQ(result.find("first odd"), std::string::npos) << "seed " << seed << ": " << result;
    // This and the next check keep the test from passing emptily: the damage has to produce both
    // messages that are refused and messages that still read.
    EXPECT_NE(result.find("Protobuf.InvalidProtocolBufferException "), std::string::npos) << result;
    EXPECT_NE(result.find("ok "), std::string::npos) << "some damage leaves a message that reads: " << result;
  }
}

// Random byte strings and damaged messages (lengths claiming gigabytes put in among them), read
// whole, trickled, field by field and through the message adaptor: a message or the runtime's
// own failure each time, and no read allocates beyond a budget set by the bytes it was given.
TEST_F(LayerRuntimes, RandomAndDamagedInputReadsOrFailsAsMalformedWithinABoundedAllocation) {
  // The method is looked up once and called for every seed.
  const engine::ScriptMethod run = domain_->FindClass("Runtimes.Fuzz").FindMethod("Run", 3);
  for (const int seed : {1, 20261224, 99991}) {
    const std::string result = run.CallStatic<std::string>(int32_t{seed}, int32_t{1500}, int32_t{512});
    EXPECT_EQ(result.find("first odd"), std::string::npos) << "seed " << seed << ": " << result;
    EXPECT_NE(result.find("Protobuf.InvalidProtocolBufferException "), std::string::npos) << result;
    EXPECT_NE(result.find("ok "), std::string::npos) << result;
  }
}

// Nodes(101) holds 100 messages nested inside the outermost one, which is exactly the limit, and
// Nodes(102) is one over. The chain of 20000 must end in the same error, which shows that the
// depth is checked on the way down and not after the recursion has used up the stack.
TEST_F(LayerRuntimes, NestingIsBoundedByTheRecursionLimit) {
  EXPECT_EQ(Probe("ParseNodes", Nodes(101)), "ok 101");
  EXPECT_EQ(Probe("ParseNodes", Nodes(102)), "Protobuf.InvalidProtocolBufferException: messages nested deeper than 100");
  EXPECT_EQ(Probe("ParseNodes", Nodes(20000)), "Protobuf.InvalidProtocolBufferException: messages nested deeper than 100");
}

// Each refusal prevents output that a reader could not take back. A length prefix precedes its
// message, for instance, so a message writing 3 bytes after announcing 2 would shift everything
// behind it. The highest field number is 2^29 - 1, since a 32-bit tag spends its low three bits on
// the wire type.
TEST_F(LayerRuntimes, WritesWithoutAWireFormAreRefused) {
  ExpectEach("Refused",
             {
                 {"small array", "Protobuf.OutOfSpaceException: the output array has 1 bytes left; 8 more are needed"},
                 {"lone surrogate", "System.ArgumentException: the text has no UTF-8 form (a lone surrogate at 1)"},
                 {"null element", "System.ArgumentNullException: a repeated field holds no null"},
                 {"field number 0", "System.ArgumentOutOfRangeException: a field number is 1 to 536870911, not 0"},
                 {"over-writing message", "System.InvalidOperationException: the message Protobuf.MessageAdaptor wrote 3 bytes but its CalculateSize said 2"},
                 {"packed tag for strings", "System.ArgumentException: the tag's wire type Varint does not carry values of wire type LengthDelimited"},
             });
}

TEST_F(LayerRuntimes, LookAlikeMessagesAreWrittenReadAndCollectedThroughTheAdaptor) {
  // The hex reads as field 1 = 42 (08 2a) and field 2 = nine bytes of text (12 09), "left hook".
  EXPECT_EQ(Probe("Adapted"), "082a12096c65667420686f6f6b|42 left hook|loose 42 left hook after 1 merge|loose 1 a,loose 2 b");
  // The failures cross the native adaptor and come back as C# exceptions. A method the scripted
  // type lacks arrives as MissingMethodException, and the runtime's own exception, which the host
  // passes on as System.Exception with the type in its text, has its type again. Opening is bound
  // to the main thread, unlike releasing.
  ExpectEach("AdaptedFailure",
             {
                 {"no CalculateSize", "System.MissingMethodException: can't find the method: Runtimes.SizeLess.CalculateSize:, paramCount=0"},
                 {"truncated", "Protobuf.InvalidProtocolBufferException: the input ended in the middle of a field"},
                 {"null instance", "System.ArgumentNullException: "},
                 {"another thread", "System.InvalidOperationException: Protobuf.MessageAdaptor.NativeOpen may be called from the main thread only"},
             });
}

TEST_F(LayerRuntimes, AnAdaptorLooksEachMethodUpOnce) {
  const auto lookups = [&](int times) {
    // The counter is shared by the whole process, so only its growth is used. Probe's own lookup
    // falls between the two readings, but it adds the same to each run and cancels out in the
    // comparison.
    const uint64_t before = engine::ScriptClass::MethodLookups();
    EXPECT_EQ(Probe<int32_t>("AdaptedCalls", times), times * 2 * 9);
    return engine::ScriptClass::MethodLookups() - before;
  };
  EXPECT_EQ(lookups(5), lookups(1)) << "the second and later calls find the methods kept";
}

TEST_F(LayerRuntimes, TheNativeAdaptorDrivesAScriptedMessageWithTheRuntimesStreams) {
  // Here the native adaptor is driven directly, without the handles of Protobuf.MessageAdaptor. It
  // works on this same object, which is why the fields read from `loose` further down show what
  // was merged.
  const engine::ScriptObject loose = Probe<engine::ScriptObject>("NewLoose", 7, "jab");
  auto adaptor = engine::Adapt_IMessage::Create(loose);
  // Two bytes for the id (08 07) and five for the name (12 03 and the three letters).
  EXPECT_EQ(adaptor->CalculateSize(), 7);
  const engine::ScriptObject output = Probe<engine::ScriptObject>("NewOutput");
  adaptor->WriteTo(output);
  EXPECT_EQ(Probe("Written", output), "08071203" "6a6162");

  // The input sets field 1 to 0x63 = 99 and field 2 to "hook". Both replace the earlier values,
  // and the longer name makes the size 2 + 2 + 4 = 8.
  adaptor->MergeFrom(Probe<engine::ScriptObject>("NewInput", "0863" "1204" "686f6f6b"));
  EXPECT_EQ(adaptor->CalculateSize(), 8);
  EXPECT_EQ(loose.Field<int32_t>("Id"), 99);
  EXPECT_EQ(loose.Field<std::string>("Name"), "hook");

  try {
    // The name claims five bytes and only one follows.
    adaptor->MergeFrom(Probe<engine::ScriptObject>("NewInput", "1205ab"));
    ADD_FAILURE() << "a truncated input was read";
  } catch (const engine::ScriptError& e) {
    // Without the host API's forwarding in between, the error still carries the runtime's own
    // exception type.
    EXPECT_EQ(e.ManagedType(), "Protobuf.InvalidProtocolBufferException") << e.what();
  }
}

// With the host's redirections as the library's defaults, the value types are written as their
// components and read back from them, in any case; texts that are not such an object fail.
TEST_F(LayerRuntimes, JsonWritesAndReadsTheHostsValueTypesAsTheirComponents) {
  // The redirections have to be registered before the probes write or read, since they work as the
  // library's defaults and a new domain starts without them.
  domain_->FindClass("Common.JsonRedirections").FindMethod("Register", 0).CallStatic();
  // Floats keep a decimal point while the byte colour is written as whole numbers. JSON has no
  // NaN, so it is written as a text, and the round trip below requires that text to be read back
  // as a number.
  const std::string written =
      "{\"anchor\":{\"x\":0.5,\"y\":-1.0},\"position\":{\"x\":1.0,\"y\":2.5,\"z\":-3.0},"
      "\"rotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.7071068,\"w\":0.7071068},\"tint\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":0.25},"
      "\"badge\":{\"r\":255,\"g\":128,\"b\":0,\"a\":1},\"area\":{\"x\":-1.0,\"y\":2.0,\"width\":30.0,\"height\":0.5},\"target\":null,"
      "\"path\":[{\"x\":0.0,\"y\":1.0,\"z\":0.0},{\"x\":\"NaN\",\"y\":0.0,\"z\":0.0}]}";
  EXPECT_EQ(domain_->FindClass("Runtimes.JsonProbe").FindMethod("Write", 0).CallStatic<std::string>(), written);

  const auto read = [&](const std::string& json) {
    return domain_->FindClass("Runtimes.JsonProbe").FindMethod("Read", 1).CallStatic<std::string>(json);
  };
  EXPECT_EQ(read(written), "ok " + written) << "a round trip gives the same text";
  // The start of every conversion failure in the table, for the colours as well as the vectors.
  const std::string kVector = "Newtonsoft.Json.JsonSerializationException: ";
  const struct {
    const char* what;
    std::string json;
    // The first row's text ends after `position`, so what becomes of `target` is not checked
    // there. The unclosed object expects only the library's namespace, which leaves the exact
    // exception type open.
    std::string expected;  // the start of the result
  } cases[] = {
      {"names in any case, unknown ones skipped, missing ones 0",
       R"({"position":{"X":1,"z":2,"magnitude":{"deep":[1,2]}},"target":{"y":4}})",
       R"(ok {"anchor":{"x":0.0,"y":0.0},"position":{"x":1.0,"y":0.0,"z":2.0},)"},
      {"a vector as a number", R"({"position":5})", kVector + "a Vector3 is an object of its components, not Integer (path 'position')"},
      {"a vector as null", R"({"position":null})", kVector + "null is not a Vector3 (path 'position')"},
      {"a component as a text", R"({"position":{"x":"left"}})", kVector + "the component x of a Vector3 is not a number: \"left\" (path 'position.x')"},
      {"a component as an object", R"({"tint":{"r":{}}})", kVector + "the component r of a Color is not a number but StartObject (path 'tint.r')"},
      {"a byte component out of range", R"({"badge":{"r":256}})", kVector + "the component r of a Color32 is 0 to 255, not 256 (path 'badge.r')"},
      {"an object not closed", R"({"position":{"x":1)", "Newtonsoft.Json."},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Begins(read(c.json), c.expected)) << c.what;
  }
}

TEST_F(LayerRuntimes, TokensAreSignedWithHmacSha256AsAnotherImplementationSignsThem) {
  const auto encode = [&](const std::string& claims, const std::string& key) {
    return domain_->FindClass("Runtimes.TokenProbe").FindMethod("EncodeJson", 2).CallStatic<std::string>(claims, key);
  };
  const auto decode = [&](const std::string& token, const std::string& key) {
    return domain_->FindClass("Runtimes.TokenProbe").FindMethod("Decode", 2).CallStatic<std::string>(token, key);
  };
  // The token the format's own description gives for these claims and key.
  EXPECT_EQ(encode(R"({"sub":"1234567890","name":"John Doe","iat":1516239022})", "your-256-bit-secret"),
            "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2MjM5MDIyfQ."
            "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c");
  const struct {
    std::string claims, key;
  } cases[] = {
      {R"({"sub":"boxer-7"})", "k"},
      {R"({"name":"\u62f3 \u00e9","rounds":[1,2,3]})", "a 25-character deploy key"},
      {"{\"name\":\"\xe6\x8b\xb3\"}", "\xc3\xa9t\xc3\xa9 key"},  // UTF-8 claims and key
      {"{}", std::string(200, 'x')},                                  // a key longer than the hash's block
  };
  for (const auto& c : cases) {
    const std::string token = encode(c.claims, c.key);
    EXPECT_EQ(token, OtherToken(c.claims, c.key)) << c.claims;
    EXPECT_EQ(decode(token, c.key), "ok " + c.claims);
  }

  // The refused tokens are cut and joined from tokens made by the test's own signer, so these
  // cases don't depend on the encoder under test.
  const std::string good = OtherToken(R"({"sub":"boxer-7"})", "k");
  // Only its header and claims are used. The table joins them to the signature of `good`, which
  // was made over other claims and so can't match.
  const std::string forged = OtherToken(R"({"sub":"admin"})", "not the key");
  // The expected texts also fix the order of the checks: a token whose header is not HS256 is
  // refused for its header, although its signature no longer matches either.
  const struct {
    const char* what;
    std::string token, key, expected;
  } refused[] = {
      {"another key", good, "K", "System.Security.Cryptography.CryptographicException: the token's signature does not match"},
      {"forged claims", forged.substr(0, forged.rfind('.')) + good.substr(good.rfind('.')), "k",
       "System.Security.Cryptography.CryptographicException: the token's signature does not match"},
      {"no signature part", good.substr(0, good.rfind('.')), "k", "System.FormatException: a token has three parts separated by dots, not 2"},
      {"unsigned header", Base64Url(R"({"alg":"none","typ":"JWT"})") + good.substr(good.find('.')), "k", "System.FormatException: the token's header is not HS256"},
      {"padded base64", good + "=", "k", "System.FormatException: not base64url without padding"},
      {"empty key", good, "", "System.ArgumentException: a token is signed with a key that is not empty"},
  };
  for (const auto& c : refused) {
    EXPECT_TRUE(Begins(decode(c.token, c.key), c.expected)) << c.what;
  }
  EXPECT_TRUE(Begins(encode("{}", ""), "System.ArgumentException: a token is signed with a key that is not empty"));
}

TEST_F(LayerRuntimes, WithoutAKeyTheEncoderSignsWithTheConfiguredSecret) {
  // The secret is a static of the whole process, so the old value is put back at the end;
  // otherwise later tests would sign with this one. Failed expectations here don't return early,
  // so that last line is still reached.
  const std::string saved = Common::AppConfig::secretKey;
  Common::AppConfig::secretKey = "configured-secret-0123456";
  const std::string result = domain_->FindClass("Runtimes.TokenProbe").FindMethod("EncodeWithConfiguredKey", 0).CallStatic<std::string>();
  const std::string claims = R"({"sub":"boxer-7","iat":1766534400,"rounds":[3,1]})";
  // The probe gives the token, a bar, and the claims as decoded from it.
  EXPECT_EQ(result, OtherToken(claims, "configured-secret-0123456") + "|boxer-7 1766534400 3,1");
  // Clearing the secret and calling again in the same domain shows that the key is read for each
  // token and not kept from the first one.
  Common::AppConfig::secretKey = "";
  EXPECT_TRUE(Begins(domain_->FindClass("Runtimes.TokenProbe").FindMethod("EncodeWithConfiguredKey", 0).CallStatic<std::string>(),
                     "System.ArgumentException: "))
      << "no configured key, no token";
  Common::AppConfig::secretKey = saved;
}

// The domain's initialisation runs the host API's setup steps by name; a step that is not
// there, or fails, is an error the host can report, not a crash.
TEST_F(LayerRuntimes, TheDomainRunsTheHostApisSetupStepsAndReportsOnesThatAreMissing) {
  // A second domain beside the fixture's, with only HostApi.dll loaded. The assembly has to be
  // loaded before a step can be found in it by name.
  Tavrel::MonoLayerDomain layer("setup");
  const std::string dir = TAVREL_SCRIPT_BUILD_DIR;
  layer.LoadAssembly("HostApi.dll", ReadFile(dir + "/HostApi.dll"), {}, engine::ScriptAssemblyRole::Host);
  EXPECT_NO_THROW(layer.RunHostSetup("Common.JsonRedirections", "Register"));
  const struct {
    const char* type;
    const char* method;
    // Text the error must contain. For the last two rows it is just the method's name, enough to
    // tell which step failed.
    const char* why;
  } missing[] = {
      {"Common.NoSuchSetup", "Register", "the host API has no type Common.NoSuchSetup"},
      {"Common.JsonRedirections", "NoSuchStep", "NoSuchStep"},
      {"Common.JsonRedirections", "NewSettings", "NewSettings"},  // a step returns nothing
  };
  for (const auto& c : missing) {
    try {
      layer.RunHostSetup(c.type, c.method);
      // Reached only if the step ran without throwing, which is the failure here. An exception of
      // another type than ScriptError is not caught and fails the test too.
      ADD_FAILURE() << c.type << "." << c.method << " ran";
    } catch (const engine::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  layer.Unload();
}

}  // namespace
