#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// The list draws above everything else; the blocker that catches clicks elsewhere just below it.
constexpr int kListSortingOrder = 30000;
constexpr int kBlockerSortingOrder = kListSortingOrder - 1;

// The child indices that lead from `root` down to `t`, or nothing when `t` is not below it.
std::optional<std::vector<int>> PathBelow(const Transform& root, const Transform* t) {
  std::vector<int> path;
  for (; t && t != &root; t = t->Parent()) {
    const Transform* parent = t->Parent();
    if (!parent) return std::nullopt;
    const auto& kids = parent->Children();
    path.push_back(static_cast<int>(std::find(kids.begin(), kids.end(), t) - kids.begin()));
  }
  if (t != &root) return std::nullopt;
  std::reverse(path.begin(), path.end());
  return path;
}

Transform* Follow(Transform& root, const std::vector<int>& path) {
  Transform* t = &root;
  for (int i : path) {
    if (!t || i >= t->ChildCount()) return nullptr;
    t = t->GetChild(i);
  }
  return t;
}

// The same component on the copy: found by the path of `original` below `originalRoot`.
template <class T>
T* InCopy(const Transform& originalRoot, Transform& copyRoot, const T* original) {
  if (!original) return nullptr;
  const auto path = PathBelow(originalRoot, &original->GetTransform());
  if (!path) return nullptr;
  Transform* t = Follow(copyRoot, *path);
  return t ? t->GetGameObject().template GetComponent<T>() : nullptr;
}

RectTransform& RectOf(GameObject& go) { return static_cast<RectTransform&>(go.GetTransform()); }

void AddOwnCanvas(GameObject& go, int sortingOrder) {
  auto* canvas = go.AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = sortingOrder;
  go.AddComponent<GraphicRaycaster>();
}

// On each item of an open list: cancel there closes the list, as it does on the box.
class DropdownItem final : public UIBehaviour, public ICancelHandler {
 public:
  Handle<Dropdown> owner;
  void OnCancel(BaseEventData&) override {
    if (Dropdown* d = owner.Get()) d->Hide();
  }
};

void Discard(Handle<GameObject>& h) {
  if (GameObject* go = h.Get()) {
    go->SetActive(false);
    GameObject::Destroy(go);
  }
  h = nullptr;
}

}  // namespace

void Dropdown::SetTemplate(RectTransform* t) {
  template_ = t;
  if (t && t->GetGameObject().ActiveSelf()) t->GetGameObject().SetActive(false);
}

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  OptionsChanged();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  OptionsChanged();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) options_.push_back({text, nullptr});
  OptionsChanged();
}

void Dropdown::ClearOptions() {
  options_.clear();
  OptionsChanged();
}

void Dropdown::OptionsChanged() {
  // An open list shows items of options that may be gone: it closes rather than offer them.
  Hide();
  SetValueWithoutNotify(value_);
}

void Dropdown::Set(int v, bool sendCallback) {
  const int last = std::max(0, static_cast<int>(options_.size()) - 1);
  v = std::clamp(v, 0, last);
  const bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  if (changed && sendCallback) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  const OptionData* shown = options_.empty() ? nullptr : &options_[static_cast<size_t>(value_)];
  if (Text* t = captionText.Get()) t->SetText(shown ? shown->text : std::string());
  if (Image* i = captionImage.Get()) {
    i->SetSprite(shown ? shown->image : nullptr);
    i->SetEnabled(shown && shown->image);
  }
}

void Dropdown::Show() {
  if (!IsActive() || !IsInteractable() || list_) return;
  RectTransform* tmpl = template_.Get();
  Toggle* item = tmpl ? tmpl->GetGameObject().GetComponentInChildren<Toggle>(true) : nullptr;
  const auto* itemRt = item ? dynamic_cast<const RectTransform*>(&item->GetTransform()) : nullptr;
  if (!itemRt || itemRt == tmpl || !dynamic_cast<const RectTransform*>(itemRt->Parent())) {
    Debug::LogWarning("Dropdown: \"" + GetGameObject().Name() + "\" has no template with an item (a toggle below it) to show its options with");
    return;
  }
  Transform* rootCanvas = nullptr;
  for (Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* c = t->GetGameObject().GetComponent<Canvas>(); c && c->IsRootCanvas()) rootCanvas = t;
  if (!rootCanvas) return;

  // The list: a copy of the template in its place, on a canvas of its own.
  GameObject* list = SceneObjectCopy::Copy(tmpl->GetGameObject());
  list->SetName("Dropdown List");
  list->GetTransform().SetParent(tmpl->GetTransform().Parent(), false);
  AddOwnCanvas(*list, kListSortingOrder);
  list_ = list;
  Toggle* listItem = InCopy(*tmpl, list->GetTransform(), item);
  auto& itemRect = static_cast<RectTransform&>(listItem->GetTransform());
  auto& content = static_cast<RectTransform&>(*itemRect.Parent());
  const Text* label = itemText.Get();
  const Image* picture = itemImage.Get();

  // One item per option, each a copy of the template's item stacked below the one before.
  const float itemHeight = itemRt->GetRect().height;
  const Vector2 first = itemRect.AnchoredPosition();
  GameObject* chosen = nullptr;
  for (size_t i = 0; i < options_.size(); ++i) {
    GameObject* go = SceneObjectCopy::Copy(item->GetGameObject());
    go->SetName("Item " + std::to_string(i) + ": " + options_[i].text);
    go->GetTransform().SetParent(&content, false);
    RectOf(*go).SetAnchoredPosition({first.x, first.y - itemHeight * static_cast<float>(i)});
    if (Text* t = InCopy(item->GetTransform(), go->GetTransform(), label)) t->SetText(options_[i].text);
    if (Image* im = InCopy(item->GetTransform(), go->GetTransform(), picture)) {
      im->SetSprite(options_[i].image);
      im->SetEnabled(options_[i].image != nullptr);
    }
    auto* toggle = go->GetComponent<Toggle>();
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    if (static_cast<int>(i) == value_) chosen = go;
    go->AddComponent<DropdownItem>()->owner = this;
    const Handle<Dropdown> self(this);
    const int index = static_cast<int>(i);
    toggle->onValueChanged.AddListener([self, index](bool) {
      if (Dropdown* d = self.Get()) d->OnItemChosen(index);
    });
    go->SetActive(true);
  }
  listItem->GetGameObject().SetActive(false);

  // The content grows to hold the items (keeping what it had around its one item); the list
  // shrinks to it when it is shorter than the view, and grows with it unless it scrolls.
  const float contentWas = content.GetRect().height;
  const float contentNow = contentWas + itemHeight * (static_cast<float>(options_.size()) - 1);
  content.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, contentNow);
  const auto* scroll = list->GetComponent<ScrollRect>();
  const RectTransform* view = scroll && scroll->viewport ? scroll->viewport.Get() : static_cast<const RectTransform*>(content.Parent());
  const float viewHeight = view ? view->GetRect().height : contentWas;
  RectTransform& lr = RectOf(*list);
  // (Items right in the list: the list is the content, grown already.)
  if (&content != &lr && (contentNow < viewHeight || !scroll)) {
    lr.SetSizeDelta({lr.SizeDelta().x, lr.SizeDelta().y + contentNow - viewHeight});
  }

  // A list that would reach past the bottom of the canvas opens above the box instead.
  lr.ForceUpdateRectTransforms();
  const auto* canvasRect = dynamic_cast<const RectTransform*>(rootCanvas);
  if (canvasRect && lr.GetWorldCorners()[0].y < canvasRect->GetWorldCorners()[0].y) {
    const Vector2 min = lr.AnchorMin(), max = lr.AnchorMax();
    lr.SetAnchorMin({min.x, 1 - max.y});
    lr.SetAnchorMax({max.x, 1 - min.y});
    lr.SetPivot({lr.Pivot().x, 1 - lr.Pivot().y});
    lr.SetAnchoredPosition({lr.AnchoredPosition().x, -lr.AnchoredPosition().y});
  }

  // The blocker: the whole canvas just below the list; a click on it closes the list.
  GameObject* blocker = GameObject::CreateWith<RectTransform>("Blocker");
  blocker->GetTransform().SetParent(rootCanvas, false);
  RectTransform& br = RectOf(*blocker);
  br.SetAnchorMin({0, 0});
  br.SetAnchorMax({1, 1});
  br.SetSizeDelta({0, 0});
  AddOwnCanvas(*blocker, kBlockerSortingOrder);
  blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
  const Handle<Dropdown> self(this);
  auto* catcher = blocker->AddComponent<Button>();
  catcher->transition = Transition::None;
  catcher->navigation.mode = Navigation::Mode::None;  // keys move between the items, never to it
  catcher->onClick.AddListener([self] {
    if (Dropdown* d = self.Get()) d->Hide();
  });
  blocker_ = blocker;
  list->SetActive(true);
  // The chosen item has the selection, so keys (a remote's arrows and OK) go on from there.
  if (EventSystem* es = EventSystem::Current(); es && chosen) es->SetSelectedGameObject(chosen);
}

void Dropdown::Hide() {
  const bool wasOpen = static_cast<bool>(list_);
  Discard(list_);
  Discard(blocker_);
  if (wasOpen && IsActive())
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(&GetGameObject());
}

void Dropdown::OnItemChosen(int index) {
  SetValue(index);
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace engine
