// A dropdown: a control that shows the chosen one of a list of options (a text and an optional
// sprite each) in its caption, and on a click (or a submit) opens the list of every option
// below it (above it where the canvas ends too soon), built from its template: a rectangle
// object kept inactive, holding one toggle (the item) whose label and image show an option.
// The list is made anew each time it opens (a copy of the dropdown leaves it out), one item
// per option, the chosen one checked and selected (so keys go on from there), drawn above
// everything else on its own canvas;
// choosing an item sets the value and closes the list, and so does a click anywhere else
// (without a change) or cancel. A closed list is destroyed.
// `value` is the chosen index, kept within the options (0 without any); setting it shows the
// option in the caption and fires onValueChanged once when it changes.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class GameObject;
class Image;
class RectTransform;
class Text;
struct Sprite;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  // What shows the chosen option, and what shows each option in the template's item.
  Handle<Text> captionText;
  Handle<Image> captionImage;
  Handle<Text> itemText;
  Handle<Image> itemImage;
  UIEvent<int> onValueChanged;

  RectTransform* Template() const { return template_.Get(); }
  // The template is kept inactive from here on.
  void SetTemplate(RectTransform* t);

  const std::vector<OptionData>& Options() const { return options_; }
  // Replaces the options; the value is clamped to them and the caption shows the new choice.
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<OptionData>& options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  int Value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  // Shows the chosen option in the caption (for after its text or sprite was changed).
  void RefreshShownValue();

  // Opens the list (when active, interactable, and the template has an item); closes it.
  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  // The open list, or null.
  GameObject* List() const { return list_.Get(); }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnCancel(BaseEventData& eventData) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Set(int v, bool sendCallback);
  // After the options changed: the value within them, the caption, and no list of old items.
  void OptionsChanged();
  void OnItemChosen(int index);

  std::vector<OptionData> options_;
  int value_ = 0;
  Handle<RectTransform> template_;
  Handle<GameObject> list_;
  Handle<GameObject> blocker_;
};

}  // namespace engine
