// Texts: glyph quads from the font's atlas, rows, alignment, line spacing, truncation, the
// preferred size, a missing font. Only stable properties of the font are relied on: advances
// are positive, and one font size gives one line height.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace engine;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// One size for the whole fixture, so a line height or advance measured on a probe text also holds
// for the text under test.
constexpr int kSize = 20;

// The tests follow one order: MakeText sets the properties, scene.Step() runs a frame, and only
// then are the generator and renderer read. googletest constructs the fixture anew for each test,
// so no texts carry over in the scene.
class TextTest : public ::testing::Test {
 protected:
  Text* MakeText(const std::string& content, Vector2 size, TextAnchor anchor = TextAnchor::UpperLeft) {
    auto* t = scene.Add<Text>("text", {0, 0}, size);
    t->SetFontSize(kSize);
    t->SetAlignment(anchor);
    t->SetText(content);
    return t;
  }
  // Reads the first row, so the text must have been laid out; at() throws when there is no row.
  static float LineHeight(const Text& t) { return t.CachedTextGenerator().Lines().at(0).height; }
  // Four vertices make one glyph quad, so 16 vertices count as 4 quads.
  static int Quads(Text& t) { return static_cast<int>(t.GetCanvasRenderer().Vertices().size() / 4); }
  // Quads lie one after another in the vertex list: glyph 2, corner 1 is vertex 2 * 4 + 1 = 9. An
  // index past the end throws.
  static const UIVertex& Corner(Text& t, int glyph, int corner) {
    return t.GetCanvasRenderer().Vertices().at(static_cast<size_t>(glyph * 4 + corner));
  }
  UiScene scene;
};

}  // namespace

TEST_F(TextTest, OneQuadPerCharacterAdvancingAlongTheRow) {
  Text* t = MakeText("AB C", {400, 100});
  scene.Step();
  // An assertion rather than an expectation, because without a usable font there would be no quads
  // for the lines below to index.
  ASSERT_TRUE(t->GetFont()->IsValid()) << "the packaged font is missing on this machine";
  ASSERT_EQ(Quads(*t), 4);
  // Six indices a quad, two triangles sharing four vertices: 24 for the four characters.
  EXPECT_EQ(t->GetCanvasRenderer().Indices().size(), 4u * 6);
  EXPECT_EQ(t->GetCanvasRenderer().GetTexture().get(), t->GetFont()->Atlas().get());
  const auto& chars = t->CachedTextGenerator().Characters();
  ASSERT_EQ(chars.size(), 5u) << "one per character and the caret after the last";
  // The caret entry is included, so the last character's advance is checked too, as is that of the
  // space.
  for (size_t i = 1; i < chars.size(); ++i) EXPECT_GT(chars[i].cursorPos.x, chars[i - 1].cursorPos.x) << i;
  // Quads run upper-left, upper-right, lower-right, lower-left.
  const UIVertex& ul = Corner(*t, 0, 0);
  const UIVertex& lr = Corner(*t, 0, 2);
  EXPECT_LT(ul.position.x, lr.position.x);
  EXPECT_GT(ul.position.y, lr.position.y);
  EXPECT_GT(ul.uv0.y, lr.uv0.y) << "the quad's top samples the glyph's top";
  // The space keeps its place in the vertex list with opposite corners on one point. Quad and
  // character indices therefore agree within a row, and "AB C" counts four quads.
  EXPECT_EQ(Corner(*t, 2, 0).position, Corner(*t, 2, 2).position) << "a space is an empty quad";
  EXPECT_EQ(t->CachedTextGenerator().LineCount(), 1);
}

TEST_F(TextTest, NewlinesAndLineSpacingPlaceRows) {
  for (float spacing : {1.0f, 1.5f, 2.0f}) {
    Text* t = MakeText("AB\nCD", {400, 400});
    t->SetLineSpacing(spacing);
    scene.Step();
    const auto& lines = t->CachedTextGenerator().Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The newline counts as a character: A is 0, B is 1, the newline 2, so the second row starts
    // at 3.
    EXPECT_EQ(lines[1].startCharIdx, 3);
    // Spacing scales the distance from one row's top to the next: a line height of 24 at spacing
    // 1.5 puts the tops 36 apart.
    EXPECT_NEAR(lines[0].topY - lines[1].topY, LineHeight(*t) * spacing, 1e-3) << spacing;
    // Unlike a space, a newline gets no quad, so quad 2 is the C although its character index is
    // 3.
    EXPECT_GT(Corner(*t, 0, 0).position.y, Corner(*t, 2, 0).position.y);
    GameObject::DestroyImmediate(&t->GetGameObject());
  }
}

TEST_F(TextTest, RowsWrapAtTheWidth) {
  // Eight CJK characters, room for three and a half: rows of 3, 3 and 2.
  Text* probe = MakeText("一", {400, 100});
  scene.Step();
  // The second entry is the caret after the only character, so the difference is one full advance.
  const float advance = probe->CachedTextGenerator().Characters()[1].cursorPos.x - probe->CachedTextGenerator().Characters()[0].cursorPos.x;
  ASSERT_GT(advance, 0);

  Text* cjk = MakeText("一二三四五六七八", {advance * 3.5f, 400});
  // Latin breaks after the space: "aaa " stays, "bbb" moves down whole.
  Text* latin = MakeText("aaa bbb", {1000, 400});
  scene.Step();
  // Entry 3 is the space, whose cursor stands where "aaa" ends. The first step ran at a width of
  // 1000, so this is measured on an unwrapped row.
  const float aaa = latin->CachedTextGenerator().Characters()[3].cursorPos.x - latin->CachedTextGenerator().Characters()[0].cursorPos.x;
  // Room for "aaa" and a bit more than half of its width again, too little for "bbb" on the same
  // row.
  static_cast<RectTransform&>(latin->GetTransform()).SetSizeDelta({aaa * 1.6f, 400});
  scene.Step();

  std::vector<int> starts;
  for (const auto& l : cjk->CachedTextGenerator().Lines()) starts.push_back(l.startCharIdx);
  // Starts count characters, not bytes. These characters take three bytes each in UTF-8, so byte
  // offsets would read 0, 9, 18.
  EXPECT_EQ(starts, (std::vector<int>{0, 3, 6}));
  starts.clear();
  for (const auto& l : latin->CachedTextGenerator().Lines()) starts.push_back(l.startCharIdx);
  // The space belongs to the first row, which holds characters 0 to 3; the second starts at the
  // first b.
  EXPECT_EQ(starts, (std::vector<int>{0, 4}));

  latin->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  scene.Step();
  EXPECT_EQ(latin->CachedTextGenerator().LineCount(), 1) << "overflow never wraps";
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRectangle) {
  const Vector2 box{400, 200};
  struct Case {
    TextAnchor anchor;
    int column;  // 0 left, 1 centre, 2 right
    int band;    // 0 upper, 1 middle, 2 lower
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
      {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2}, {TextAnchor::LowerRight, 2, 2},
  };
  for (const Case& c : cases) {
    Text* t = MakeText("AB", box, c.anchor);
    scene.Step();
    const TextGenerator& gen = t->CachedTextGenerator();
    const float w = gen.Width(), lh = LineHeight(*t);
    // Positions are relative to the rectangle's centre. With a text width of 30 in the 400 box,
    // the three columns start at -200, -15 and 170, the last one ending at the right edge, 200.
    const float left = -box.x / 2 + (box.x - w) * 0.5f * static_cast<float>(c.column);
    // Y grows upwards, so lower bands subtract more: with a line height of 24 in the 200 box, the
    // tops are 100, 12 and -76, the last row ending at -100.
    const float top = box.y / 2 - (box.y - lh) * 0.5f * static_cast<float>(c.band);
    EXPECT_NEAR(gen.Characters()[0].cursorPos.x, left, 1e-3) << static_cast<int>(c.anchor);
    EXPECT_NEAR(gen.Lines()[0].topY, top, 1e-3) << static_cast<int>(c.anchor);
    GameObject::DestroyImmediate(&t->GetGameObject());
  }
}

TEST_F(TextTest, TruncationDropsRowsThatDoNotFit) {
  Text* probe = MakeText("A", {400, 400});
  scene.Step();
  const float lh = LineHeight(*probe);

  // One and a half rows of height: the first row fits, and the second is dropped whole instead of
  // being cut.
  Text* t = MakeText("A\nB\nC", {400, lh * 1.5f});
  scene.Step();
  EXPECT_EQ(Quads(*t), 1);
  EXPECT_EQ(t->CachedTextGenerator().VisibleLineCount(), 1);
  t->SetVerticalOverflow(VerticalWrapMode::Overflow);
  scene.Step();
  EXPECT_EQ(Quads(*t), 3);
}

TEST_F(TextTest, PreferredSizeIsTheUnwrappedWidthAndTheWrappedHeight) {
  Text* one = MakeText("A", {10, 10});
  Text* two = MakeText("AA", {10, 10});
  scene.Step();
  EXPECT_GT(one->PreferredWidth(), 0);
  // The box is only 10 wide, yet the width doubles with the text, so the rectangle does not limit
  // it.
  EXPECT_NEAR(two->PreferredWidth(), 2 * one->PreferredWidth(), 1e-3);

  Text* rows = MakeText("一二三四五六七八", {10, 10});
  // Asked before any step, so the preferred width has to be available without waiting for a frame.
  const float advance = MakeText("一", {10, 10})->PreferredWidth();
  static_cast<RectTransform&>(rows->GetTransform()).SetSizeDelta({advance * 3.5f, 10});
  scene.Step();
  const float lh = LineHeight(*one);
  // The height, unlike the width, depends on the rectangle: 3.5 advances hold three characters, so
  // eight need three rows.
  EXPECT_NEAR(rows->PreferredHeight(), 3 * lh, 1e-3) << "three rows";
  rows->SetLineSpacing(2);
  // Only the steps between rows are scaled, and the last row adds its plain height: two steps of 2
  // * lh plus lh make 5 * lh. No step runs after the spacing changes, so the value must follow the
  // setter at once.
  EXPECT_NEAR(rows->PreferredHeight(), 2 * 2 * lh + lh, 1e-3);
}

TEST_F(TextTest, MissingFontIsOneClearErrorAndDrawsNothing) {
  // Created before the first load, so that the error logged by it is recorded.
  LogRecorder log;
  const std::string path = "/nonexistent/tavrel-missing-font.ttf";
  auto font = Font::Load(path);
  EXPECT_FALSE(font->IsValid());
  Text* a = MakeText("AB", {100, 100});
  a->SetFont(font);
  Text* b = MakeText("CD", {100, 100});
  b->SetFont(Font::Load(path));
  scene.Step();
  EXPECT_EQ(Quads(*a), 0);
  EXPECT_EQ(Quads(*b), 0);
  EXPECT_EQ(a->PreferredWidth(), 0);
  // The path is loaded twice and used by two texts, but the failure is reported once.
  EXPECT_EQ(log.Count(LogType::Error, path), 1);
  EXPECT_TRUE(log.Contains("TAVREL_FONT"));
}

// A program may open its default font ahead on another thread: threads loading one path at
// once get the one font, opened once.
TEST_F(TextTest, ThreadsLoadingOnePathAtOnceGetOneFontOpenedOnce) {
  LogRecorder log;
  const std::string path = "/nonexistent/tavrel-font-opened-by-threads.ttf";
  // Sized before the threads start: each thread writes through a reference to its own slot, which
  // a growing vector would invalidate.
  std::vector<std::shared_ptr<Font>> fonts(6);
  std::vector<std::thread> threads;
  for (auto& font : fonts) threads.emplace_back([&font, &path] { font = Font::Load(path); });
  for (auto& thread : threads) thread.join();
  // Comparing shared pointers compares addresses, so this asks for the same object and not merely
  // for equal fonts.
  for (const auto& font : fonts) EXPECT_EQ(font, fonts[0]);
  EXPECT_EQ(log.Count(LogType::Error, path), 1);
}

TEST_F(TextTest, FontPathSettingAndItsEnvironmentOverride) {
  const char* saved = std::getenv("TAVREL_FONT");
  // Copied because the changes to the environment below may invalidate the pointer from getenv;
  // afterwards saved only tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  ::unsetenv("TAVREL_FONT");
  EXPECT_EQ(Font::DefaultFontPath(), Font::kPackagedFontPath);
  Font::SetDefaultFontPath("/opt/fonts/a.ttf");
  EXPECT_EQ(Font::DefaultFontPath(), "/opt/fonts/a.ttf");
  ::setenv("TAVREL_FONT", "/elsewhere/b.otf", 1);
  // The environment wins even over a path set explicitly before.
  EXPECT_EQ(Font::DefaultFontPath(), "/elsewhere/b.otf");
  // The default path and the environment belong to the process, not the fixture, so both are put
  // back for the tests that follow.
  Font::SetDefaultFontPath(Font::kPackagedFontPath);
  if (saved) ::setenv("TAVREL_FONT", keep.c_str(), 1); else ::unsetenv("TAVREL_FONT");
}

TEST_F(TextTest, AtlasGrowthRebuildsTextsAlreadyBuilt) {
  // A font object of its own (the same file by another path), so its atlas starts small.
  auto font = Font::Load("/usr/share/fonts/truetype/wqy/./wqy-microhei.ttc");
  ASSERT_TRUE(font->IsValid());
  Text* early = MakeText("A", {200, 200});
  early->SetFont(font);
  scene.Step();
  // Taken after the first text is built, so a later rise can only come from the glyphs added
  // below.
  const uint64_t generation = font->AtlasGeneration();

  Text* big = MakeText("一二三四五六七八九十百千万亿甲乙丙丁戊己庚辛壬癸", {4000, 4000});
  big->SetFont(font);
  big->SetFontSize(120);
  scene.Step();
  EXPECT_GT(font->AtlasGeneration(), generation) << "the big glyphs did not fit";

  Text* late = MakeText("A", {200, 200});
  late->SetFont(font);
  scene.Step();
  ASSERT_EQ(Quads(*early), 1);
  // Both texts show the same glyph at the same size, and the late one was built after the growth.
  // Equal coordinates mean the early one was rebuilt and no longer samples by the old atlas
  // layout.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Corner(*early, 0, c).uv0, Corner(*late, 0, c).uv0) << "corner " << c;
}
