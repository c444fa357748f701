/*
 * Builds a single canvas from small helpers: each places an object under a parent, puts a graphic
 * on it and then adds effects such as a gradient or shadow. BuildDemoUi creates the canvas first,
 * since the widgets hang below it, and returns pointers to the parts a caller needs. After that
 * the scene runs by itself: DemoPulse sets the card's alpha on each update, and the listeners of
 * the buttons and the nickname field write to one shared status line. Those callbacks reach their
 * targets through handles that they check before use.
 */
#include "DemoUi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "ui/CanvasGroupNew.h"
#include "ui/GradientUI2.h"
#include "ui/UiLayoutKit.h"
#include "ui/TextExtend.h"
#include "ui/UiPerspFx.h"

namespace Tavrel {

using namespace engine;

namespace {

constexpr Color kWhite{1, 1, 1, 1};

// Fades the group in and out: alpha from 1 down to 0.2 and back every four seconds.
class DemoPulse : public Behaviour {
 public:
  // Checked on each update, so the pulse does nothing once the handle yields null.
  Handle<CanvasGroupNew> group;
  void Update() override {
    if (CanvasGroupNew* g = group.Get()) {
      // One full turn in 4 seconds: the alpha is 1 at 0 s, 0.6 at 1 s, 0.2 at 2 s and 0.6 again at
      // 3 s.
      const double phase = Time::TimeSinceStart() * 2.0 * std::numbers::pi / 4.0;
      g->CrossFadeAlpha(static_cast<float>(0.6 + 0.4 * std::cos(phase)));
    }
  }
};

using uikit::Fill;
using uikit::Label;
using uikit::Place;
using uikit::Rect;

// The colours are moved into a shared array that is handed to the component. Callers add the image
// or text to the object first.
GradientUI2* Gradient(GameObject* go, GradientUI2::EGradientDir dir, std::vector<Color32> colors) {
  auto* g = go->AddComponent<GradientUI2>();
  g->SetGradientDir(dir);
  g->SetColorArray(std::make_shared<std::vector<Color32>>(std::move(colors)));
  return g;
}

// The shadow is black, and alpha sets its strength. Positive y points up, so a distance of {0, -4}
// puts it 4 units below the graphic.
void DropShadow(GameObject* go, Vector2 distance, float alpha) {
  auto* s = go->AddComponent<Shadow>();
  s->SetEffectDistance(distance);
  s->SetEffectColor({0, 0, 0, alpha});
}

// A training target: red and white rings on a blue-green field, their edges smoothed.
std::shared_ptr<Texture> TargetTexture() {
  // Seven rings of 16 pixels reach a radius of 112. The centre is 128 from each side, so 16 pixels
  // of field remain at the narrowest point.
  constexpr int kSize = 256, kRing = 16, kRings = 7;
  using Rgb = std::array<float, 3>;
  // Channels are floats from 0 to 255, so that blending keeps fractions until the final rounding.
  constexpr Rgb kRed{229, 57, 53}, kRingWhite{250, 250, 250};
  auto texture = std::make_shared<Texture>(kSize, kSize);
  texture->name = "demo-target";
  const float centre = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    uint8_t* row = texture->Row(y);
    for (int x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x) / kSize, fy = static_cast<float>(y) / kSize;
      // From left to right red rises from 20 towards 60 and blue falls from 230 towards 170; green
      // goes from 120 towards 200 as y grows.
      const Rgb field{20 + 40 * fx, 120 + 80 * fy, 170 + 60 * (1 - fx)};
      Rgb c = field;
      // Measured from the middle of the pixel. The centre, 128, lies between pixels 127 and 128,
      // so the rings come out symmetric.
      const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
      const int ring = static_cast<int>(d / kRing);
      if (ring < kRings) {
        const Rgb& own = ring % 2 == 0 ? kRed : kRingWhite;
        // Ring 6, the outermost, has no ring after it and fades into the field colour of this same
        // pixel.
        const Rgb& next = ring + 1 == kRings ? field : (ring % 2 == 0 ? kRingWhite : kRed);
        // Full inside the ring, fading into the next across the last pixel.
        const float w = std::clamp(static_cast<float>((ring + 1) * kRing) - d, 0.0f, 1.0f);
        // For example, d = 31.25 is in ring 1, whose edge is at 32, so w = 0.75 and red becomes
        // 250 * 0.75 + 229 * 0.25 = 244.75, stored as 245.
        for (int i = 0; i < 3; ++i) c[i] = own[i] * w + next[i] * (1 - w);
      }
      // Each value is a blend of colours within 0 to 255, so the rounded result fits a byte.
      for (int i = 0; i < 3; ++i) row[x * 4 + i] = static_cast<uint8_t>(std::lround(c[i]));
      row[x * 4 + 3] = 255;
    }
  }
  // Called once, after the last row is written.
  texture->MarkChanged();
  return texture;
}

// An empty gradient list adds no gradient component, and the button then keeps the plain colour.
// The caption is a child object, so it is separate from the image that carries the effects.
Button* DemoButton(GameObject* parent, const char* name, const char* caption, Vector2 position, Color color,
                   std::vector<Color32> gradient) {
  GameObject* go = Place(name, parent, position, {260, 64});
  go->AddComponent<Image>()->SetColor(color);
  if (!gradient.empty()) Gradient(go, GradientUI2::EGradientDir::LeftToRight, std::move(gradient));
  DropShadow(go, {0, -4}, 0.35f);
  auto* button = go->AddComponent<Button>();
  // Brighter under the pointer, darker while pressed.
  button->colors.normalColor = {0.86f, 0.86f, 0.86f, 1};
  button->colors.highlightedColor = kWhite;
  // Same as the normal colour, so a button that stays selected after a click does not stand out
  // from the others.
  button->colors.selectedColor = {0.86f, 0.86f, 0.86f, 1};
  button->colors.pressedColor = {0.62f, 0.62f, 0.62f, 1};
  Label(Fill("Label", go), caption, 26, kWhite);
  return button;
}

}  // namespace

// The result holds plain pointers into the scene and owns nothing, so they are good only while
// those objects live. Each call builds another canvas and another event system.
DemoUi BuildDemoUi() {
  DemoUi demo;
  using Dir = GradientUI2::EGradientDir;

  GameObject* canvas = GameObject::CreateWith<RectTransform>("DemoCanvas");
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  // Halfway between following the width and following the height when the screen's shape differs
  // from 16:9.
  scaler->matchWidthOrHeight = 0.5f;
  canvas->AddComponent<GraphicRaycaster>();
  demo.canvas = canvas;

  // A root object beside the canvas, not below it, and not part of the returned struct. It brings
  // pointer and keyboard input to the buttons and the field.
  GameObject* events = GameObject::Create("EventSystem");
  events->AddComponent<EventSystem>();
  events->AddComponent<StandaloneInputModule>();

  // Background: a three-colour gradient over the whole screen.
  GameObject* background = Fill("Background", canvas);
  // Decoration that covers the whole screen, so it is kept from taking pointer hits.
  background->AddComponent<Image>()->SetRaycastTarget(false);
  Gradient(background, Dir::TopToBottom, {{20, 30, 70, 255}, {43, 27, 86, 255}, {96, 31, 94, 255}});

  // Title and subtitle with widened letter spacing.
  GameObject* title = Place("Title", canvas, {0, -70}, {1000, 80}, {0.5f, 1});
  Label(title, "TAVREL 拳击健身", 52, kWhite);
  title->AddComponent<TextExtend>()->fSpacing = 8;
  DropShadow(title, {3, -3}, 0.6f);
  GameObject* subtitle = Place("Subtitle", canvas, {0, -128}, {1000, 40}, {0.5f, 1});
  Label(subtitle, "挥拳 · 燃脂 · 每天十分钟", 24, {0.85f, 0.86f, 1, 1});
  subtitle->AddComponent<TextExtend>()->fSpacing = 12;

  // Left: a picture tilted out of the screen, in perspective.
  GameObject* picture = Place("Perspective", canvas, {-400, 20}, {300, 300});
  auto* image = picture->AddComponent<Image>();
  image->SetSprite(Sprite::Create(TargetTexture()));
  image->SetRaycastTarget(false);
  auto* perspective = picture->AddComponent<UiPerspectiveFx>();
  perspective->subdivision = 8;
  perspective->perspectiveScale = 0.0022f;
  // The caption below states this angle as fixed text, so change both together.
  picture->GetTransform().SetLocalEulerAngles({0, 38, 0});
  Label(Place("PerspectiveCaption", canvas, {-400, -165}, {360, 30}), "透视图片 · 倾斜 38°", 20, {0.8f, 0.82f, 0.95f, 1});

  // Centre: a card that fades in and out as one group.
  GameObject* card = Place("FadingCard", canvas, {0, 40}, {340, 230});
  card->AddComponent<Image>()->SetColor({1, 1, 1, 0.12f});
  Label(Place("CardTitle", card, {0, 80}, {300, 40}), "今日目标", 28, kWhite);
  GameObject* goal = Place("Goal", card, {0, 10}, {320, 90});
  Label(goal, "300 拳", 64, kWhite);
  Gradient(goal, Dir::TopToBottom, {{255, 214, 64, 255}, {255, 120, 40, 255}});
  Label(Place("CardHint", card, {0, -75}, {300, 30}), "渐隐渐现", 20, {0.85f, 0.85f, 0.95f, 1});
  demo.fadingGroup = card->AddComponent<CanvasGroupNew>();  // after its graphics: it records them
  // The pulse sits on the canvas and reaches the card's group through its handle.
  canvas->AddComponent<DemoPulse>()->group = demo.fadingGroup;

  // Under the card: today's progress as a filled bar in a gradient.
  Label(Place("ProgressCaption", canvas, {0, -120}, {340, 30}), "今日进度 68%", 20, kWhite, TextAnchor::MiddleLeft);
  GameObject* track = Place("ProgressTrack", canvas, {0, -150}, {340, 16});
  track->AddComponent<Image>()->SetColor({0, 0, 0, 0.35f});
  GameObject* bar = Fill("ProgressBar", track);
  auto* fill = bar->AddComponent<Image>();
  // The fill amount takes effect with the Filled type. 0.68 of the 340-unit track is about 231
  // units, and the caption above repeats the figure as fixed text.
  fill->SetType(Image::Type::Filled);
  fill->SetFillAmount(0.68f);
  Gradient(bar, Dir::LeftToRight, {{64, 220, 160, 255}, {40, 160, 255, 255}});

  // Right: buttons that brighten under the pointer, and a line that says what was clicked.
  demo.startButton = DemoButton(canvas, "StartButton", "开始训练", {400, 110}, kWhite, {{255, 138, 0, 255}, {255, 61, 119, 255}});
  demo.pauseButton = DemoButton(canvas, "PauseButton", "暂停", {400, 30}, {0.25f, 0.55f, 1, 1}, {});
  demo.endButton = DemoButton(canvas, "EndButton", "结束训练", {400, -50}, {0.38f, 0.38f, 0.5f, 1}, {});
  demo.status = Label(Place("Status", canvas, {400, -115}, {320, 30}), "点一下按钮试试", 20, {0.9f, 0.9f, 1, 1});
  struct Clicks {
    int count = 0;
  };
  // One counter shared by the three listeners, which keep it alive after this function returns.
  // The number shown is therefore the total: two clicks on start and one on pause give 3, not 1.
  auto clicks = std::make_shared<Clicks>();
  Handle<Text> status = demo.status;
  // The caption is kept as a bare pointer, which works because the callers pass string literals. A
  // pointer into a temporary string would dangle by the time of the click.
  auto onClick = [clicks, status](const char* caption) {
    return [clicks, status, caption] {
      ++clicks->count;
      if (Text* s = status.Get()) s->SetText(std::string("已点击：") + caption + "（第 " + std::to_string(clicks->count) + " 次）");
    };
  };
  demo.startButton->onClick.AddListener(onClick("开始训练"));
  demo.pauseButton->onClick.AddListener(onClick("暂停"));
  demo.endButton->onClick.AddListener(onClick("结束训练"));

  // Bottom left: an input field with a placeholder; Enter greets the name.
  Label(Place("NicknameCaption", canvas, {-560, -250}, {100, 56}), "昵称", 24, kWhite, TextAnchor::MiddleRight);
  GameObject* fieldObject = Place("Nickname", canvas, {-270, -250}, {440, 56});
  fieldObject->AddComponent<Image>()->SetColor({1, 1, 1, 0.92f});
  demo.nickname = fieldObject->AddComponent<InputField>();
  demo.nickname->SetCharacterLimit(16);
  // Text and placeholder use the same inset, size and alignment, so typing begins where the hint
  // stood.
  Text* fieldText = Label(Fill("Text", fieldObject, 14), "", 24, {0.12f, 0.12f, 0.2f, 1}, TextAnchor::MiddleLeft);
  Text* placeholder = Label(Fill("Placeholder", fieldObject, 14), "输入你的昵称…", 24, {0.5f, 0.5f, 0.58f, 1}, TextAnchor::MiddleLeft);
  demo.nickname->SetTextComponent(fieldText);
  demo.nickname->SetPlaceholder(placeholder);
  // Submitting an empty name puts the status line's first prompt back. The click counter is
  // untouched, so the next click goes on counting from where it was.
  demo.nickname->onSubmit.AddListener([status](const std::string& name) {
    if (Text* s = status.Get()) s->SetText(name.empty() ? "点一下按钮试试" : "你好，" + name + "！");
  });

  // Bottom right: recent workouts in a list clipped to its frame.
  Label(Place("RecentCaption", canvas, {400, -190}, {260, 30}), "最近训练", 20, kWhite, TextAnchor::MiddleLeft);
  GameObject* list = Place("RecentList", canvas, {400, -262}, {260, 100});
  list->AddComponent<Image>()->SetColor({0, 0, 0, 0.28f});
  list->AddComponent<RectMask2D>();
  const char* rows[] = {"周一    320 拳", "周二    285 拳", "周三    410 拳", "周四    198 拳"};
  // Rows are 30 apart, at 32, 2, -28 and -58 from the middle of the frame. The frame ends at -50
  // and the last row spans -43 to -73, so it is cut off and shows the clipping. The bound must
  // match the number of entries in rows.
  for (int i = 0; i < 4; ++i) {
    GameObject* row = Place("Row", list, {0, 32.0f - 30.0f * i}, {230, 30});
    Label(row, rows[i], 20, {0.92f, 0.92f, 1, 1}, TextAnchor::MiddleLeft);
  }

  GameObject* footer = Place("Footer", canvas, {16, 14}, {400, 24}, {0, 0});
  // With anchor and pivot both at the lower left, {16, 14} is the gap between the canvas's corner
  // and the footer's own corner.
  Rect(footer).SetPivot({0, 0});
  Label(footer, "tavrel 界面演示", 16, {1, 1, 1, 0.5f}, TextAnchor::LowerLeft);
  return demo;
}

}  // namespace Tavrel
