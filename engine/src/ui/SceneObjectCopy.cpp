/*
 * Deep-copies a scene object with its children and components in two passes. A table keyed by
 * component type says how each kind is made, how its plain settings are copied and, where needed,
 * how its references are linked. The first pass builds the tree and records each original beside
 * its copy in a map. The second pass uses that map to set the references, which can point at
 * objects built later than their holder. The root stays inactive until both passes are done.
 */
#include "engine/ui/SceneObjectCopy.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

namespace {

// An event with the original's persistent listeners only.
template <class E>
void CopyPersistent(const E& from, E& to) {
  to = from;
  // The assignment brings the whole event across, so the listeners added at run time have to be
  // dropped afterwards; otherwise using the copy would also call code registered for the original.
  to.RemoveAllListeners();
}

// Copies the plain settings that the selectable kinds share. Only the navigation mode is taken
// here: the four neighbours and the target graphic are references, and LinkSelectable sets them
// once the map is full.
void CopySelectable(const Selectable& o, Selectable& c) {
  c.transition = o.transition;
  c.colors = o.colors;
  c.navigation.mode = o.navigation.mode;
  c.SetInteractable(o.Interactable());
}

// Belongs to the second pass. A button whose selectOnDown is its next sibling is built before that
// sibling, so looking the neighbour up during the first pass would not find its copy.
void LinkSelectable(const Selectable& o, Selectable& c, const SceneObjectCopy::Map& m) {
  c.SetTargetGraphic(m.Of(o.TargetGraphic()));
  c.navigation.selectOnUp = m.Of(o.navigation.selectOnUp);
  c.navigation.selectOnDown = m.Of(o.navigation.selectOnDown);
  c.navigation.selectOnLeft = m.Of(o.navigation.selectOnLeft);
  c.navigation.selectOnRight = m.Of(o.navigation.selectOnRight);
}

// The readable name of a component's kind, for log lines.
std::string KindName(const Component& c) {
  int status = 0;
  // __cxa_demangle returns a buffer allocated with malloc, hence std::free as the deleter. If it
  // fails, the raw type name is logged instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? name.get() : typeid(c).name();
}

}  // namespace

// Copies the local pose. Anchors, pivot and size are carried over only when both sides are rects;
// in a mixed pair, such as a plain root copied with rootAsRect, the local position stands in for
// them. Rotation and scale are copied either way.
void SceneObjectCopy::CopyPose(const Transform& o, Transform& c) {
  auto* orect = dynamic_cast<const RectTransform*>(&o);
  auto* crect = dynamic_cast<RectTransform*>(&c);
  if (orect && crect) {
    crect->SetAnchorMin(orect->AnchorMin());
    crect->SetAnchorMax(orect->AnchorMax());
    crect->SetPivot(orect->Pivot());
    crect->SetSizeDelta(orect->SizeDelta());
    crect->SetAnchoredPosition3D(orect->AnchoredPosition3D());
  } else {
    c.SetLocalPosition(o.LocalPosition());
  }
  c.SetLocalRotation(o.LocalRotation());
  c.SetLocalScale(o.LocalScale());
}

// Holds the one table that AddBuiltIns fills and Copy reads. As a function-local static it is
// built on first use, so it can be reached during static initialisation too.
std::unordered_map<std::type_index, SceneObjectCopy::Kind>& SceneObjectCopy::Kinds() {
  static std::unordered_map<std::type_index, Kind> kinds;
  return kinds;
}

// Fills the table once: the lambda runs to initialise the static, and later calls find it already
// set. Copy calls this before its first lookup.
void SceneObjectCopy::AddBuiltIns() {
  static const bool added = [] {
    // A graphic adds its renderer record; the copy takes that one over instead of a second.
    Kinds().try_emplace(typeid(CanvasRenderer), Kind{[](GameObject& go) -> Component* {
                                                       auto* r = go.GetComponent<CanvasRenderer>();
                                                       return r ? r : go.AddComponent<CanvasRenderer>();
                                                     },
                                                     [](const Component& o, Component& c) {
                                                       // The casts need no check, because this entry is
                                                       // found only for an original whose exact type is
                                                       // CanvasRenderer, and the maker above returns a
                                                       // CanvasRenderer.
                                                       static_cast<CanvasRenderer&>(c).SetColor(
                                                           static_cast<const CanvasRenderer&>(o).GetColor());
                                                     },
                                                     {}});
    BuiltIn<Image>([](const Image& o, Image& c) {
      CopyGraphicSettings(o, c);
      c.SetSprite(o.GetSprite());
      c.SetType(o.GetType());
      c.SetPreserveAspect(o.PreserveAspect());
      c.SetFillCenter(o.FillCenter());
      c.SetFillMethod(o.GetFillMethod());
      c.SetFillAmount(o.FillAmount());
      c.SetFillOrigin(o.FillOrigin());
      c.SetPixelsPerUnitMultiplier(o.PixelsPerUnitMultiplier());
    });
    BuiltIn<RawImage>([](const RawImage& o, RawImage& c) {
      CopyGraphicSettings(o, c);
      c.SetTexture(o.GetTexture());
      c.SetUvRect(o.UvRect());
    });
    BuiltIn<Text>([](const Text& o, Text& c) {
      CopyGraphicSettings(o, c);
      c.SetFont(o.GetFont());
      c.SetFontSize(o.FontSize());
      c.SetLineSpacing(o.LineSpacing());
      c.SetAlignment(o.Alignment());
      c.SetHorizontalOverflow(o.HorizontalOverflow());
      c.SetVerticalOverflow(o.VerticalOverflow());
      c.SetText(o.GetText());
    });
    BuiltIn<CanvasGroup>([](const CanvasGroup& o, CanvasGroup& c) {
      c.SetAlpha(o.Alpha());
      c.SetInteractable(o.Interactable());
      c.SetBlocksRaycasts(o.BlocksRaycasts());
      c.SetIgnoreParentGroups(o.IgnoreParentGroups());
    });
    // The camera is the only reference among these canvas settings, so it alone waits for the link
    // step; it may sit in a part of the tree that is built after the canvas.
    BuiltIn<Canvas>(
        [](const Canvas& o, Canvas& c) {
          c.renderMode = o.renderMode;
          c.sortingOrder = o.sortingOrder;
          c.overrideSorting = o.overrideSorting;
          c.planeDistance = o.planeDistance;
        },
        [](const Canvas& o, Canvas& c, const Map& m) { c.worldCamera = m.Of(o.worldCamera); });
    BuiltIn<CanvasScaler>([](const CanvasScaler& o, CanvasScaler& c) {
      c.uiScaleMode = o.uiScaleMode;
      c.referenceResolution = o.referenceResolution;
      c.screenMatchMode = o.screenMatchMode;
      c.matchWidthOrHeight = o.matchWidthOrHeight;
      c.scaleFactor = o.scaleFactor;
      c.physicalUnit = o.physicalUnit;
      c.fallbackScreenDPI = o.fallbackScreenDPI;
      c.defaultSpriteDPI = o.defaultSpriteDPI;
      c.referencePixelsPerUnit = o.referencePixelsPerUnit;
    });
    BuiltIn<GraphicRaycaster>(
        [](const GraphicRaycaster& o, GraphicRaycaster& c) { c.ignoreReversedGraphics = o.ignoreReversedGraphics; });
    BuiltIn<Selectable>([](const Selectable& o, Selectable& c) { CopySelectable(o, c); },
                        [](const Selectable& o, Selectable& c, const Map& m) { LinkSelectable(o, c, m); });
    BuiltIn<Animator>([](const Animator& o, Animator& c) {
      c.speed = o.speed;
      c.unscaledTime = o.unscaledTime;
      for (const AnimationClip& clip : o.Clips()) c.AddClip(clip);
    });
    BuiltIn<Button>(
        [](const Button& o, Button& c) {
          CopySelectable(o, c);
          CopyPersistent(o.onClick, c.onClick);
        },
        [](const Button& o, Button& c, const Map& m) { LinkSelectable(o, c, m); });
    BuiltIn<Toggle>(
        [](const Toggle& o, Toggle& c) {
          CopySelectable(o, c);
          c.toggleTransition = o.toggleTransition;
          CopyPersistent(o.onValueChanged, c.onValueChanged);
          // The silent setter matters here: onValueChanged already holds the persistent listeners,
          // and a notifying one would call them in the middle of the copy.
          c.SetIsOnWithoutNotify(o.IsOn());
        },
        [](const Toggle& o, Toggle& c, const Map& m) {
          LinkSelectable(o, c, m);
          c.graphic = m.Of(o.graphic);
          // By the time a toggle joins its group, the whole tree is built and the copied toggles
          // have their on state.
          c.SetGroup(m.Of(o.Group()));
        });
    BuiltIn<Dropdown>(
        [](const Dropdown& o, Dropdown& c) {
          CopySelectable(o, c);
          // The options go in before the value, since the value is an index into them.
          c.SetOptions(o.Options());
          c.SetValueWithoutNotify(o.Value());
          CopyPersistent(o.onValueChanged, c.onValueChanged);
        },
        [](const Dropdown& o, Dropdown& c, const Map& m) {
          LinkSelectable(o, c, m);
          c.SetTemplate(m.Of(o.Template()));
          c.captionText = m.Of(o.captionText);
          c.captionImage = m.Of(o.captionImage);
          c.itemText = m.Of(o.itemText);
          c.itemImage = m.Of(o.itemImage);
          // Has to follow the lines above, because the chosen option is shown through the caption
          // text and image, which are linked only in this pass.
          c.RefreshShownValue();
        });
    // The group's members are not copied here; each toggle joins the group through its own link
    // step.
    BuiltIn<ToggleGroup>([](const ToggleGroup& o, ToggleGroup& c) { c.SetAllowSwitchOff(o.AllowSwitchOff()); });
    BuiltIn<Slider>(
        [](const Slider& o, Slider& c) {
          CopySelectable(o, c);
          c.SetDirection(o.GetDirection());
          // The limits and the whole-number rule go in before the value. A value of 50 in a range
          // of 0 to 100 is then set on a slider that already has that range, not on one with its
          // initial limits.
          c.SetMinValue(o.MinValue());
          c.SetMaxValue(o.MaxValue());
          c.SetWholeNumbers(o.WholeNumbers());
          c.SetValueWithoutNotify(o.Value());
          CopyPersistent(o.onValueChanged, c.onValueChanged);
        },
        [](const Slider& o, Slider& c, const Map& m) {
          LinkSelectable(o, c, m);
          c.SetFillRect(m.Of(o.FillRect()));
          c.SetHandleRect(m.Of(o.HandleRect()));
        });
    BuiltIn<InputField>(
        [](const InputField& o, InputField& c) {
          CopySelectable(o, c);
          c.caretBlinkRate = o.caretBlinkRate;
          c.caretWidth = o.caretWidth;
          c.caretColor = o.caretColor;
          c.selectionColor = o.selectionColor;
          c.onFocusSelectAll = o.onFocusSelectAll;
          c.asteriskChar = o.asteriskChar;
          // Content type, line type and character limit are in place before the text is set, so
          // the copy receives the text under the same rules as the original.
          c.SetContentType(o.GetContentType());
          c.SetLineType(o.GetLineType());
          c.SetCharacterLimit(o.CharacterLimit());
          c.SetReadOnly(o.ReadOnly());
          c.SetTextWithoutNotify(o.GetText());
          CopyPersistent(o.onValueChanged, c.onValueChanged);
          CopyPersistent(o.onSubmit, c.onSubmit);
          CopyPersistent(o.onEndEdit, c.onEndEdit);
        },
        [](const InputField& o, InputField& c, const Map& m) {
          LinkSelectable(o, c, m);
          c.SetTextComponent(m.Of(o.TextComponent()));
          c.SetPlaceholder(m.Of(o.Placeholder()));
        });
    // Drag state and velocity are left out, so a copy made in mid-glide does not take over the
    // movement. The scroll offset needs no entry either: it is the content's anchored position and
    // comes with that object's pose.
    BuiltIn<ScrollRect>(
        [](const ScrollRect& o, ScrollRect& c) {
          c.horizontal = o.horizontal;
          c.vertical = o.vertical;
          c.movementType = o.movementType;
          c.elasticity = o.elasticity;
          c.inertia = o.inertia;
          c.decelerationRate = o.decelerationRate;
          c.scrollSensitivity = o.scrollSensitivity;
          CopyPersistent(o.onValueChanged, c.onValueChanged);
        },
        [](const ScrollRect& o, ScrollRect& c, const Map& m) {
          c.content = m.Of(o.content);
          c.viewport = m.Of(o.viewport);
        });
    BuiltIn<Shadow>(&CopyShadowSettings);
    // Lookup is by exact type, so Outline needs an entry of its own although it shares Shadow's
    // settings. The lambda adapts the helper, which takes Shadow parameters, to the Outline
    // signature.
    BuiltIn<Outline>([](const Outline& o, Outline& c) { CopyShadowSettings(o, c); });
    BuiltIn<EventTrigger>([](const EventTrigger& o, EventTrigger& c) {
      c.triggers = o.triggers;
      // Does for the callback of each entry what CopyPersistent does for a single event: the list
      // was assigned whole, so run-time listeners came along and are removed.
      for (auto& entry : c.triggers) entry.callback.RemoveAllListeners();
    });
    BuiltIn<ContentSizeFitter>([](const ContentSizeFitter& o, ContentSizeFitter& c) {
      c.SetHorizontalFit(o.HorizontalFit());
      c.SetVerticalFit(o.VerticalFit());
    });
    BuiltIn<LayoutElement>([](const LayoutElement& o, LayoutElement& c) {
      c.SetMinSize(o.MinSize());
      c.SetPreferredSize(o.PreferredSize());
      c.SetFlexibleSize(o.FlexibleSize());
      c.SetLayoutPriority(o.LayoutPriority());
    });
    BuiltIn<RectMask2D>([](const RectMask2D& o, RectMask2D& c) { c.padding = o.padding; });
    BuiltIn<Camera>([](const Camera& o, Camera& c) {
      c.fieldOfView = o.fieldOfView;
      c.orthographic = o.orthographic;
      c.orthographicSize = o.orthographicSize;
      c.nearClipPlane = o.nearClipPlane;
      c.farClipPlane = o.farClipPlane;
      c.rect = o.rect;
      c.depth = o.depth;
      c.backgroundColor = o.backgroundColor;
      c.cullingMask = o.cullingMask;
    });
    BuiltIn<Light>([](const Light& o, Light& c) {
      c.type = o.type;
      c.color = o.color;
      c.intensity = o.intensity;
      c.shadowStrength = o.shadowStrength;
    });
    // The root bone and the bones are references into the tree, so the work is done in the link
    // step and the settings step is left empty.
    BuiltIn<SkinnedMeshRenderer>({}, [](const SkinnedMeshRenderer& o, SkinnedMeshRenderer& c, const Map& m) {
      c.rootBone = m.Of(o.rootBone);
      c.bones.clear();
      // Bones are added in the original's order, one for one, because skinning weights refer to a
      // bone by its index in this list.
      for (const auto& bone : o.bones) c.bones.push_back(m.Of(bone));
    });
    return true;
  }();
  (void)added;
}

void SceneObjectCopy::CopyGraphicSettings(const Graphic& o, Graphic& c) {
  c.SetColor(o.GetColor());
  c.SetRaycastTarget(o.RaycastTarget());
  // Only the original is tested. The callers pass two graphics of the same kind, so the copy is
  // maskable whenever the original is.
  if (const auto* om = dynamic_cast<const MaskableGraphic*>(&o))
    static_cast<MaskableGraphic&>(c).SetMaskable(om->Maskable());
}

void SceneObjectCopy::CopyShadowSettings(const Shadow& o, Shadow& c) {
  c.SetEffectColor(o.EffectColor());
  c.SetEffectDistance(o.EffectDistance());
  c.SetUseGraphicAlpha(o.UseGraphicAlpha());
}

// Returns the root of the new tree, which has no parent; placing it is left to the caller. With
// rootAsRect the root gets a RectTransform even if the original has a plain one, while children
// keep the kind they had.
GameObject* SceneObjectCopy::Copy(const GameObject& original, bool rootAsRect) {
  AddBuiltIns();
  auto& kinds = Kinds();
  Map map;
  // A component pair waiting for its link step. The kind pointer stays valid because unordered_map
  // does not move its elements, even when it rehashes.
  struct Made {
    const Component* original;
    Component* copy;
    const Kind* kind;
  };
  std::vector<Made> made;

  // Objects first, each under the copy of its parent, components with their settings.
  std::function<GameObject*(const GameObject&, Transform*, bool)> build = [&](const GameObject& o, Transform* parent,
                                                                              bool asRect) -> GameObject* {
    const bool rect = asRect || dynamic_cast<const RectTransform*>(&o.GetTransform());
    GameObject* c = rect ? GameObject::CreateWith<RectTransform>(o.Name()) : GameObject::Create(o.Name());
    c->SetActive(parent ? o.ActiveSelf() : false);  // the root waits until everything is in place
    // Parenting comes before the pose, whose values are local to the parent, and before the
    // components, which are thereby added beneath the inactive root.
    if (parent) c->GetTransform().SetParent(parent, false);
    CopyPose(o.GetTransform(), c->GetTransform());
    map.Add(&o, c);
    // The component loop skips the transform, so it is entered here. Without this, references to
    // transforms, such as bones or a slider's fill rect, would find no copy.
    map.Add(&o.GetTransform(), &c->GetTransform());
    for (const auto& owned : o.Components()) {
      const Component* oc = owned.get();
      // The transform was already made with the object and posed by CopyPose. Components being
      // destroyed are not carried over.
      if (oc == &o.GetTransform() || oc->IsDestroying()) continue;
      // typeid on the dereferenced pointer gives the dynamic type, so a class derived from Button
      // is not found under Button. Without an entry of its own it ends in the warning below, and
      // the rest of the object is still copied.
      const auto it = kinds.find(typeid(*oc));
      if (it == kinds.end()) {
        Debug::LogWarning("SceneObjectCopy: the copy of \"" + o.Name() + "\" is left without its " + KindName(*oc) +
                          ", a kind of component that has no copier");
        continue;
      }
      Component* cc = it->second.make(*c);
      it->second.copy(*oc, *cc);
      // The enabled flag belongs to Behaviour, not to each kind, so it is copied here once instead
      // of in every entry of the table.
      if (auto* ob = dynamic_cast<const Behaviour*>(oc)) static_cast<Behaviour*>(cc)->SetEnabled(ob->Enabled());
      map.Add(oc, cc);
      made.push_back({oc, cc, &it->second});
    }
    for (Transform* child : o.GetTransform().Children()) {
      const GameObject& co = child->GetGameObject();
      // Whatever is skipped here is left out with everything below it and never enters the map.
      if (co.IsDestroying() || co.GetComponent<InputFieldCaret>()) continue;
      // A dropdown's open list is its own, made again when the copy opens.
      if (const auto* dropdown = o.GetComponent<Dropdown>(); dropdown && dropdown->List() == &co) continue;
      build(co, &c->GetTransform(), false);
    }
    return c;
  };
  GameObject* root = build(original, nullptr, rootAsRect);

  // Then the references between them, then the copy comes alive like the original.
  for (const Made& m : made)
    if (m.kind->link) m.kind->link(*m.original, *m.copy, map);
  // Activation comes last, so that components waking up find their references already linked. An
  // inactive original gives an inactive copy.
  root->SetActive(original.ActiveSelf());
  return root;
}

}  // namespace engine
