/*
 * Builds the update screen's object tree in code: cameras, backdrop, progress bar, status text,
 * file list and popups. Small helpers make or dress one object each, and the larger builders
 * combine them under a parent. Parts the screen needs directly are stored as pointers in its
 * ResDownLoadPanel component, so that component is added before them. The buttons get no click
 * handlers here and their pointers are dropped, which leaves their names and places in the tree as
 * the way to find them. The finished panel is returned inactive.
 */
#include "host/UpdateScreenScene.h"

#include <memory>
#include <vector>

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/ButtonExtend.h"
#include "ui/CanvasGroupNew.h"
#include "ui/GradientUI2.h"
#include "ui/UiLayoutKit.h"
#include "update/AgreeMentPanelPre.h"
#include "update/DownloadPopup.h"
#include "update/ResDownLoadPanel.h"

namespace Tavrel {

using namespace engine;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kSoft{0.78f, 0.8f, 0.92f, 1};
constexpr Color kCard{0.12f, 0.13f, 0.24f, 0.98f};
using Dir = GradientUI2::EGradientDir;

using uikit::Fill;
using uikit::Label;
using uikit::Place;
using uikit::Rect;

// Raycasting is off unless asked for, so that decorative images do not take presses meant for the
// controls behind them.
Image* Paint(GameObject* go, Color color, bool raycast = false) {
  auto* image = go->AddComponent<Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

void Gradient(GameObject* go, Dir dir, std::vector<Color32> colors) {
  auto* g = go->AddComponent<GradientUI2>();
  g->SetGradientDir(dir);
  // The list was taken by value and is moved into shared storage, so the component does not depend
  // on the caller's colours.
  g->SetColorArray(std::make_shared<std::vector<Color32>>(std::move(colors)));
}

void Shade(GameObject* go, Vector2 distance, float alpha) {
  auto* s = go->AddComponent<Shadow>();
  // A negative y drops the shadow below the object: {0, -4} moves it down by 4 units.
  s->SetEffectDistance(distance);
  s->SetEffectColor({0, 0, 0, alpha});
}

// A captioned button: an accent one in the brand's orange, or a quiet one.
template <class B>
B* CaptionButton(GameObject* parent, const char* name, const char* caption, Vector2 position, Vector2 size, bool accent) {
  GameObject* go = Place(name, parent, position, size);
  // An accent button starts white and takes its colour from the gradient, while a quiet one keeps
  // the flat colour given here. Raycasting is on because this image is what the pointer hits.
  Paint(go, accent ? kWhite : Color{0.3f, 0.32f, 0.46f, 1}, true);
  if (accent) Gradient(go, Dir::LeftToRight, {{255, 138, 0, 255}, {255, 61, 119, 255}});
  Shade(go, {0, -4}, 0.35f);
  auto* button = go->AddComponent<B>();
  // The resting tint is a little below white, which leaves room for the highlight to look
  // brighter.
  button->colors.normalColor = {0.92f, 0.92f, 0.92f, 1};
  button->colors.highlightedColor = kWhite;
  // Same as the resting tint, so a button that stays selected after a press does not look
  // highlighted.
  button->colors.selectedColor = {0.92f, 0.92f, 0.92f, 1};
  button->colors.pressedColor = {0.7f, 0.7f, 0.7f, 1};
  Label(Fill("Label", go), caption, 30, kWhite);
  return button;
}

// A text link: a button whose only graphic is its caption.
Button* LinkButton(GameObject* parent, const char* name, const char* caption, Vector2 position, Vector2 size) {
  GameObject* go = Place(name, parent, position, size);
  // Alpha 0 keeps the image unseen, but it still catches the pointer across the whole rectangle
  // and not just on the letters.
  Paint(go, {1, 1, 1, 0}, true);
  auto* button = go->AddComponent<Button>();
  button->colors.highlightedColor = {1, 0.9f, 0.7f, 1};
  Label(Fill("Label", go), caption, 28, {1, 0.62f, 0.25f, 1});
  return button;
}

GameObject* Card(const char* name, GameObject* parent, Vector2 size, const char* title) {
  GameObject* card = Place(name, parent, {0, 0}, size);
  // Takes presses itself, so one that misses the card's buttons does not reach what lies behind
  // the card.
  Paint(card, kCard, true);
  Shade(card, {0, -10}, 0.5f);
  // With a centred pivot, a strip 8 high placed at -4 spans 0 to -8 and sits flush with the card's
  // top edge.
  GameObject* band = Place("TitleBand", card, {0, -4}, {size.x, 8}, {0.5f, 1});
  Paint(band, kWhite);
  Gradient(band, Dir::LeftToRight, {{255, 138, 0, 255}, {255, 61, 119, 255}});
  // The title is 80 narrower than the card, 40 on each side: 1000 wide on a card of 1080.
  Label(Place("Title", card, {0, -70}, {size.x - 80, 60}, {0.5f, 1}), title, 40, kWhite);
  return card;
}

void BuildConsentScreen(GameObject* popups, ResDownLoadPanel* screen) {
  GameObject* consent = Fill("AgreeMentPanel", popups);
  // The component goes on the parent of both popups, so one consent panel covers the two variants.
  screen->mAgreeMentPanel = consent->AddComponent<AgreeMentPanelPre>();

  // Popup2: the agreement and privacy links.
  GameObject* second = Card("Popup2", consent, {1080, 660}, "用户协议与隐私政策");
  GameObject* body = Place("Body", second, {0, 90}, {940, 200});
  Text* text = Label(body,
                     "欢迎使用！我们非常重视您的个人信息和隐私保护。为了更好地保障您的权益，"
                     "请您在使用前仔细阅读并充分理解以下协议的全部内容。",
                     30, kSoft, TextAnchor::UpperLeft);
  text->SetLineSpacing(1.3f);
  Label(Place("LinkLead", second, {-300, -30}, {260, 56}), "请阅读并同意", 30, kSoft, TextAnchor::MiddleRight);
  // The link row is laid out by hand. With centred pivots this link spans -175 to 15, the joining
  // word 15 to 65 and the next link 65 to 255, so they touch without gaps; changing one width
  // means moving its neighbours.
  LinkButton(second, "UserBtn1", "《用户协议》", {-80, -30}, {190, 56});
  Label(Place("LinkAnd", second, {40, -30}, {50, 56}), "和", 30, kSoft);
  LinkButton(second, "PrivacyBtn1", "《隐私政策》", {160, -30}, {190, 56});
  LinkButton(second, "UserBtn2", "查看用户协议", {-160, -110}, {240, 50});
  LinkButton(second, "PrivacyBtn2", "查看隐私政策", {160, -110}, {240, 50});
  // Centred at -220 and 220 with a width of 340, the two buttons leave a gap of 100 between them.
  CaptionButton<ButtonExtend>(second, "ExitBtn", "不同意并退出", {-220, -230}, {340, 84}, false);
  CaptionButton<ButtonExtend>(second, "AgreeBtn", "同意并继续", {220, -230}, {340, 84}, true);

  // Popup1: the plain one.
  GameObject* first = Card("Popup1", consent, {900, 500}, "温馨提示");
  Label(Place("Body", first, {0, 40}, {760, 160}), "点击“同意”即表示您已阅读并同意《用户协议》与《隐私政策》，即可开始使用。", 30,
        kSoft, TextAnchor::MiddleCenter)
      ->SetLineSpacing(1.3f);
  // The button names repeat those in Popup2, so a search by name has to start from the right
  // popup.
  CaptionButton<ButtonExtend>(first, "ExitBtn", "退出", {-190, -160}, {300, 84}, false);
  CaptionButton<ButtonExtend>(first, "AgreeBtn", "同意", {190, -160}, {300, 84}, true);
}

void BuildSizePrompt(GameObject* popups, ResDownLoadPanel* screen) {
  GameObject* prompt = Fill("DownloadPopup", popups);
  screen->mDownloadPopup = prompt->AddComponent<DownloadPopup>();
  GameObject* bg = Card("Bg", prompt, {860, 480}, "发现新的资源包");
  Label(Place("Lead", bg, {0, 70}, {760, 50}), "本次更新需要下载", 30, kSoft);
  // Left empty, since the download's size is not known while the screen is being built.
  Text* size = Label(Place("SizeTxt", bg, {0, -10}, {760, 100}), "", 72, kWhite);
  // Label returns the text component, so the gradient is put on that component's own object, over
  // a white base.
  Gradient(&size->GetGameObject(), Dir::TopToBottom, {{255, 214, 64, 255}, {255, 120, 40, 255}});
  Label(Place("Hint", bg, {0, -75}, {760, 40}), "建议在无线网络下下载", 24, {0.6f, 0.62f, 0.75f, 1});
  CaptionButton<Button>(bg, "CancelBtn", "退出", {-190, -170}, {300, 84}, false);
  CaptionButton<Button>(bg, "ConfirmBtn", "立即下载", {190, -170}, {300, 84}, true);
}

}  // namespace

void BuildObjectPoolBackgrounds(GameObject* pool) {
  Paint(Fill("HeiBg", pool), {0, 0, 0, 1});
  // The white backdrop starts switched off, so black is the one showing at first.
  Paint(Fill("BaiBg", pool), kWhite)->GetGameObject().SetActive(false);
  // The two backdrop layers of the interface, transparent until the game layer dresses them.
  Paint(Fill("ui_1068", pool), {0, 0, 0, 0});
  Paint(Fill("ui_1069", pool), {0, 0, 0, 0});
}

ResDownLoadPanel* BuildUpdateScreen() {
  GameObject* panel = GameObject::CreateWith<RectTransform>("ResDownLoadPanel");
  // Switched off before the canvas and the screen's component are added, and not switched on again
  // here: showing the screen is up to the caller.
  panel->SetActive(false);
  auto* canvas = panel->AddComponent<Canvas>();
  canvas->sortingOrder = 5;
  // The sizes and positions below are in units of this 1920 by 1080 layout; the progress bar's
  // 1280, for instance, is two thirds of the width.
  panel->AddComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
  panel->AddComponent<GraphicRaycaster>();
  auto* screen = panel->AddComponent<ResDownLoadPanel>();

  // The cameras: the screen's own, and the one up only with the size prompt.
  GameObject* camera1 = GameObject::Create("UICamera1");
  camera1->GetTransform().SetParent(&panel->GetTransform(), false);
  screen->uiCamera1 = camera1->AddComponent<Camera>();
  screen->uiCamera1->orthographic = true;
  screen->uiCamera1->depth = 1;
  GameObject* camera2 = GameObject::Create("UICamera2");
  camera2->GetTransform().SetParent(&panel->GetTransform(), false);
  screen->uiCamera2 = camera2->AddComponent<Camera>();
  screen->uiCamera2->orthographic = true;
  screen->uiCamera2->depth = 2;
  // Starts off, unlike the first camera.
  camera2->SetActive(false);

  GameObject* child = Fill("ChildObj", panel);
  GameObject* self = Fill("Launcher", child);
  // Points at the inner Launcher object and not at the panel, so the list's button, the masks and
  // the popups lie outside what mSelfTrans moves.
  screen->mSelfTrans = &Rect(self);

  // The backdrop and the title.
  GameObject* launcher = Fill("Launcher_1", self);
  Paint(launcher, kWhite);
  Gradient(launcher, Dir::TopToBottom, {{16, 22, 58, 255}, {40, 26, 84, 255}, {92, 30, 92, 255}});
  GameObject* title = Place("Title", launcher, {0, 130}, {1400, 140});
  Label(title, "TAVREL 拳击健身", 110, kWhite);
  Label(Place("Subtitle", launcher, {0, 20}, {1400, 60}), "挥拳 · 燃脂 · 每天十分钟", 40, kSoft);
  launcher->AddComponent<CanvasGroupNew>();

  // The progress bar: a track with the slider's fill inside.
  GameObject* loading = Place("Loading_Bg", self, {0, 170}, {1280, 28}, {0.5f, 0});
  Paint(loading, {0, 0, 0, 0.4f});
  GameObject* sliderObject = Fill("Slider", loading);
  GameObject* fillArea = Fill("Fill Area", sliderObject);
  GameObject* fill = Fill("Fill", fillArea);
  Paint(fill, kWhite);
  Gradient(fill, Dir::LeftToRight, {{64, 220, 160, 255}, {40, 160, 255, 255}});
  auto* slider = sliderObject->AddComponent<Slider>();
  // The slider shows its value by resizing this rectangle, so the fill object has to exist first.
  slider->SetFillRect(&Rect(fill));
  // The bar only displays progress; the user cannot drag it.
  slider->SetInteractable(false);
  loading->AddComponent<CanvasGroupNew>();

  // The status text, with its row of dots just after it.
  GameObject* des = Place("DesText", self, {0, 240}, {0, 60}, {0.5f, 0});
  Label(des, "检查更新中", 38, kWhite);
  auto* fitter = des->AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  GameObject* dots = Place("Dian", des, {0, 0}, {80, 60}, {1, 0.5f});
  // The dots hang from the right edge of the status text by their own left edge, so they move
  // along as that text grows or shrinks.
  Rect(dots).SetPivot({0, 0.5f});
  // Left alignment keeps the first dot still while others are added after it.
  Label(dots, "", 38, kWhite, TextAnchor::MiddleLeft);
  AnimationClip clip;
  clip.name = "dian";
  clip.length = 1.2f;
  // Three keys 0.4 s apart divide the 1.2 s clip evenly: at 0.5 s, for example, two dots are
  // showing.
  clip.AddTextTrack("", {{0.0f, "."}, {0.4f, ".."}, {0.8f, "..."}});
  dots->AddComponent<Animator>()->AddClip(std::move(clip));

  // The version text, placed by the screen's fitting.
  Label(Place("VerText", self, {-142, -40.5f}, {260, 44}, {1, 1}), "", 28, kSoft);

  // The file list (outside release builds), hidden until its button is pressed.
  GameObject* list = Place("ScrollView", self, {40, -40}, {1000, 420}, {0, 1});
  // With the pivot at the top left, the position {40, -40} is the list's corner and not its
  // centre.
  Rect(list).SetPivot({0, 1});
  Paint(list, {0, 0, 0, 0.6f}, true);
  GameObject* viewport = Fill("Viewport", list);
  // Clips the part of the text that scrolls outside the viewport.
  viewport->AddComponent<RectMask2D>();
  GameObject* content = Place("Content", viewport, {0, 0}, {0, 0}, {0, 1});
  // Stretches the content to the viewport's full width; the left anchor stays at 0.
  Rect(content).SetAnchorMax({1, 1});
  Rect(content).SetPivot({0, 1});
  content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  GameObject* listText = Fill("Text", content);
  Label(listText, "", 22, kWhite, TextAnchor::UpperLeft);
  auto* scroll = list->AddComponent<ScrollRect>();
  scroll->content = &Rect(content);
  scroll->viewport = &Rect(viewport);
  // Only vertical scrolling is left, as the content is no wider than its viewport.
  scroll->horizontal = false;
  list->SetActive(false);

  // Beside the screen's root: the list's button (an unmarked corner) and the two masks.
  GameObject* doubleBtn = Place("DoubleBtn", child, {80, -80}, {160, 160}, {0, 1});
  Paint(doubleBtn, {1, 1, 1, 0}, true);
  doubleBtn->AddComponent<Button>();
  // Both masks have no size yet, so they cover nothing until they are given one.
  Paint(Place("Mask0", child, {0, 0}, {0, 0}), {0, 0, 0, 1});
  Paint(Place("Mask1", child, {0, 0}, {0, 0}), {0, 0, 0, 1});

  // The popups' container over everything: the consent screen and the size prompt.
  GameObject* popups = Fill("ObjPopup", panel);
  // Dims the screen behind the popups and also takes the presses that would otherwise reach it.
  Paint(popups, {0, 0, 0, 0.62f}, true);
  BuildConsentScreen(popups, screen);
  BuildSizePrompt(popups, screen);
  // Only the container is switched off. The consent screen and the size prompt under it remain
  // active in themselves, so whatever shows the container also has to settle which of them is
  // seen.
  popups->SetActive(false);
  screen->ObjPopup = &popups->GetTransform();
  return screen;
}

}  // namespace Tavrel
