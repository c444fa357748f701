// The dropdown as the game layer reaches it: its value, its options (handed over whole, so the
// value is clamped once against the new list), caption, template, and opening and closing the
// list. Its onValueChanged goes through the control events of the widget section.
#include <string>
#include <utility>
#include <vector>

#include "engine/script/NativeMembers.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/HostApi.h"
#include "host/HostApiDropdown.h"
#include "host/HostApiWidget.h"

namespace Tavrel {

namespace {

using engine::Dropdown;

// Only the staging step compares against this bound, so a new value leaves lists already set on a
// dropdown as they are. It is a plain integer without a lock, which relies on the main thread
// rule.
int32_t g_optionLimit = 10000;

// The count includes the refused option: at the starting limit of 10000, the first refusal reports
// 10001.
std::string OverLimit(size_t count) {
  return "a dropdown holds at most " + std::to_string(g_optionLimit) + " options (widgets.dropdown_max_options); " +
         std::to_string(count) + " were handed over";
}

int32_t DropdownValue(Dropdown* d) { return d->Value(); }
void DropdownSetValue(Dropdown* d, int32_t v) { d->SetValue(v); }
void DropdownSetValueWithoutNotify(Dropdown* d, int32_t v) { d->SetValueWithoutNotify(v); }

int32_t DropdownOptionCount(Dropdown* d) { return static_cast<int32_t>(d->Options().size()); }
// Valid indexes run from 0 to size - 1: with three options, 2 passes and 3 fails as "no option 3
// of 3", while an empty list refuses every index. The result refers into the dropdown's own list,
// so take what is needed from it before the options change.
const Dropdown::OptionData& OptionAt(Dropdown* d, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= d->Options().size()) {
    throw engine::MemberFailure("System.ArgumentOutOfRangeException",
                                "no option " + std::to_string(index) + " of " + std::to_string(d->Options().size()));
  }
  return d->Options()[static_cast<size_t>(index)];
}
std::string DropdownOptionText(Dropdown* d, int32_t index) { return OptionAt(d, index).text; }
// An option without an image gives null, so the layer never gets a SpriteRef made from an empty
// image.
SpriteRef* DropdownOptionImage(Dropdown* d, int32_t index) {
  const auto& image = OptionAt(d, index).image;
  return image ? MakeSpriteRef(image) : nullptr;
}

// The options the layer hands over one by one, then sets at once (main thread only).
std::vector<Dropdown::OptionData>& Staged() {
  // One buffer serves all dropdowns, and staging does not say which one the options are for: they
  // go to whichever dropdown is set next. Stage one list completely and set it before starting
  // another, or the two lists run together.
  static std::vector<Dropdown::OptionData> staged;
  return staged;
}
void DropdownStageOption(const std::string& text, engine::OrNull<SpriteRef> image) {
  // The test comes before the push, so exactly the limit fits: with a limit of 3, the fourth call
  // finds three staged and fails.
  if (Staged().size() >= static_cast<size_t>(g_optionLimit)) {
    // Taken before the clear, which would otherwise leave the message reporting 1.
    const size_t count = Staged().size() + 1;
    // The whole batch is dropped, so its options cannot turn up in the next dropdown's list. The
    // caller has to stop at this failure, because a further staging call would begin a new list.
    Staged().clear();
    throw engine::MemberFailure("System.ArgumentOutOfRangeException", OverLimit(count));
  }
  // A null image is allowed and stages an option with text only.
  Staged().push_back({text, image.object ? image.object->sprite : nullptr});
}
// The exchange empties the buffer before SetOptions runs, so the next batch starts clean even if
// that call throws. With nothing staged, the dropdown receives an empty list.
void DropdownSetStagedOptions(Dropdown* d) { d->SetOptions(std::exchange(Staged(), {})); }
// Discards options left by a handover that was broken off before they were set.
void DropdownClearStaged() { Staged().clear(); }
int32_t DropdownMaxOptions() { return g_optionLimit; }

void DropdownRefreshShownValue(Dropdown* d) { d->RefreshShownValue(); }
void DropdownShow(Dropdown* d) { d->Show(); }
void DropdownHide(Dropdown* d) { d->Hide(); }
bool DropdownIsExpanded(Dropdown* d) { return d->IsExpanded(); }
engine::Text* DropdownCaptionText(Dropdown* d) { return d->captionText.Get(); }
// OrNull lets the layer pass null, which is stored as it is and leaves the dropdown without a
// caption text. The other part setters below take null the same way.
void DropdownSetCaptionText(Dropdown* d, engine::OrNull<engine::Text> t) { d->captionText = t.object; }
engine::Image* DropdownCaptionImage(Dropdown* d) { return d->captionImage.Get(); }
void DropdownSetCaptionImage(Dropdown* d, engine::OrNull<engine::Image> i) { d->captionImage = i.object; }
engine::Text* DropdownItemText(Dropdown* d) { return d->itemText.Get(); }
void DropdownSetItemText(Dropdown* d, engine::OrNull<engine::Text> t) { d->itemText = t.object; }
engine::Image* DropdownItemImage(Dropdown* d) { return d->itemImage.Get(); }
void DropdownSetItemImage(Dropdown* d, engine::OrNull<engine::Image> i) { d->itemImage = i.object; }
engine::RectTransform* DropdownTemplate(Dropdown* d) { return d->Template(); }
void DropdownSetTemplate(Dropdown* d, engine::OrNull<engine::RectTransform> t) { d->SetTemplate(t.object); }

}  // namespace

// Takes effect from the next staged option. The value must not be negative, since staging casts it
// to an unsigned size, where -1 would become a huge bound.
void SetDropdownOptionLimit(int32_t limit) { g_optionLimit = limit; }
int32_t DropdownOptionLimit() { return g_optionLimit; }

// Each entry ties a function above to a managed class, a native name and its parameter names,
// listed in the order of the C++ parameters. A changed signature needs its list changed too. The
// entries for staging, clearing and the limit name no dropdown, as they work on the shared state.
std::vector<engine::NativeMember> HostApiDropdownMembers() {
  using engine::Member;
  return {
      Member<&DropdownValue>("Engine.Dropdown", "NativeValue", "dropdown"),
      Member<&DropdownSetValue>("Engine.Dropdown", "NativeSetValue", "dropdown, value"),
      Member<&DropdownSetValueWithoutNotify>("Engine.Dropdown", "NativeSetValueWithoutNotify", "dropdown, value"),
      Member<&DropdownOptionCount>("Engine.Dropdown", "NativeOptionCount", "dropdown"),
      Member<&DropdownOptionText>("Engine.Dropdown", "NativeOptionText", "dropdown, index"),
      Member<&DropdownOptionImage>("Engine.Dropdown", "NativeOptionImage", "dropdown, index"),
      Member<&DropdownStageOption>("Engine.Dropdown", "NativeStageOption", "text, image"),
      Member<&DropdownSetStagedOptions>("Engine.Dropdown", "NativeSetStagedOptions", "dropdown"),
      Member<&DropdownClearStaged>("Engine.Dropdown", "NativeClearStaged", ""),
      Member<&DropdownMaxOptions>("Engine.Dropdown", "NativeMaxOptions", ""),
      Member<&DropdownRefreshShownValue>("Engine.Dropdown", "NativeRefreshShownValue", "dropdown"),
      Member<&DropdownShow>("Engine.Dropdown", "NativeShow", "dropdown"),
      Member<&DropdownHide>("Engine.Dropdown", "NativeHide", "dropdown"),
      Member<&DropdownIsExpanded>("Engine.Dropdown", "NativeIsExpanded", "dropdown"),
      Member<&DropdownCaptionText>("Engine.Dropdown", "NativeCaptionText", "dropdown"),
      Member<&DropdownSetCaptionText>("Engine.Dropdown", "NativeSetCaptionText", "dropdown, text"),
      Member<&DropdownCaptionImage>("Engine.Dropdown", "NativeCaptionImage", "dropdown"),
      Member<&DropdownSetCaptionImage>("Engine.Dropdown", "NativeSetCaptionImage", "dropdown, image"),
      Member<&DropdownItemText>("Engine.Dropdown", "NativeItemText", "dropdown"),
      Member<&DropdownSetItemText>("Engine.Dropdown", "NativeSetItemText", "dropdown, text"),
      Member<&DropdownItemImage>("Engine.Dropdown", "NativeItemImage", "dropdown"),
      Member<&DropdownSetItemImage>("Engine.Dropdown", "NativeSetItemImage", "dropdown, image"),
      Member<&DropdownTemplate>("Engine.Dropdown", "NativeTemplate", "dropdown"),
      Member<&DropdownSetTemplate>("Engine.Dropdown", "NativeSetTemplate", "dropdown, template"),
  };
}

}  // namespace Tavrel
