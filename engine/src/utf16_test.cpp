// UTF-8 and UTF-16 conversions: round trips by length (NULs kept), and what becomes of input
// with no form on the other side in either mode.
#include <gtest/gtest.h>

#include "engine/Utf16.h"

using engine::BadText;
using engine::TextError;
using engine::Utf16ToUtf8;
using engine::Utf8ToUtf16;

TEST(Utf16, WellFormedTextsRoundTripWithTheirNuls) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"拳击", u"拳击"},
      {"\xF0\x9F\xA5\x8A", u"\U0001F94A"},  // outside the basic plane: a surrogate pair
      {"\xEF\xBF\xBF", u"\uFFFF"},
      // Long ASCII runs, which are narrowed a block at a time, around characters that are not.
      {std::string(40, 'a') + "拳" + std::string(15, 'b') + std::string("\0", 1) + "\xF0\x9F\xA5\x8A" + std::string(33, 'c'),
       std::u16string(40, u'a') + u"拳" + std::u16string(15, u'b') + std::u16string(1, u'\0') + u"\U0001F94A" + std::u16string(33, u'c')},
  };
  // Into one string reused from case to case: what a longer text left there never shows.
  std::string reused(200, '#');
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8, BadText::Refuse), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16, BadText::Refuse), c.utf8);
    Utf16ToUtf8(c.utf16, BadText::Refuse, reused);
    EXPECT_EQ(reused, c.utf8);
  }
}

TEST(Utf16, BadInputIsReplacedPerUnitOrRefusedSayingWhere) {
  const struct {
    std::string utf8;
    std::u16string replaced;
    const char* refused;
  } bytes[] = {
      {"\xFF", u"\uFFFD", "bytes that are not UTF-8 at byte 0 of 1"},
      {"ab\xC3", u"ab\uFFFD", "at byte 2 of 3"},
      {"\xC0\xAF", u"\uFFFD\uFFFD", "at byte 0"},                     // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "at byte 0"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "at byte 0"},  // above U+10FFFF
  };
  for (const auto& c : bytes) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8, BadText::Replace), c.replaced) << testing::PrintToString(c.utf8);
    try {
      Utf8ToUtf16(c.utf8, BadText::Refuse);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.utf8);
    } catch (const TextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
    }
  }
  const struct {
    std::u16string utf16;
    std::string replaced;
    const char* refused;
  } units[] = {
      {std::u16string(u"ok") + char16_t(0xD800) + u"x", "ok\xEF\xBF\xBDx", "a lone surrogate (U+D800) at character 2 of 4"},
      {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD", "(U+DC00) at character 0"},
      {std::u16string(u"a") + char16_t(0xDBFF), "a\xEF\xBF\xBD", "(U+DBFF) at character 1"},
      {std::u16string(40, u'x') + char16_t(0xDC01) + std::u16string(16, u'y'), std::string(40, 'x') + "\xEF\xBF\xBD" + std::string(16, 'y'),
       "(U+DC01) at character 40 of 57"},
  };
  for (const auto& c : units) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16, BadText::Replace), c.replaced);
    try {
      Utf16ToUtf8(c.utf16, BadText::Refuse);
      ADD_FAILURE() << "accepted a lone surrogate";
    } catch (const TextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
    }
  }
}
