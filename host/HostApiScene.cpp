// The scene section of the host interface: transforms and rectangle transforms, components by
// kind, behaviours' switches, cameras, canvases and their scalers, canvas groups, animators,
// and UtilityScript's scene-object operations. Values the engine would take silently but that
// break the scene (a point or rotation that is not finite, a parent below the object itself, a
// child index out of range) fail in the managed caller instead.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "host/HostApi.h"
#include "host/HostApiSceneEvents.h"
#include "host/HostApiSceneKinds.h"
#include "util/UtilitySceneObjects.h"

namespace Tavrel {

namespace {

using engine::Color;
using engine::Component;
using engine::GameObject;
using engine::MemberFailure;
using engine::OrNull;
using engine::Quaternion;
using engine::Rect;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Common::UtilitySceneObjects;

// ---- checks -------------------------------------------------------------------------------

[[noreturn]] void Fail(const char* type, const std::string& message) { throw MemberFailure(type, message); }

// As C# prints it.
std::string Show(float v) {
  // The C library spells these values in its own way, such as "nan" or "inf", so NaN and both
  // infinities are written out by hand before the number reaches snprintf.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char text[32];
  // "%g" keeps six significant digits and drops trailing zeros, so 0.5f gives "0.5" and 1234567
  // gives "1.23457e+06". That fits easily in the 32 bytes. The text only goes into messages, where
  // lost digits do no harm.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// Returns the value it checked, so a setter can wrap its argument in the call to the engine. The
// throw comes before that call is made, and the object keeps its old value. `what` opens the
// message: a NaN speed reads "speed must be a finite number, not NaN".
float Finite(float v, const char* what) {
  if (!std::isfinite(v)) Fail("System.ArgumentException", std::string(what) + " must be a finite number, not " + Show(v));
  return v;
}
Vector2 Finite(const Vector2& v, const char* what) {
  // One bad coordinate refuses the whole vector, and the message prints both, so the caller can
  // see which one it was: (1, NaN) gives "must be finite, not (1, NaN)".
  if (!std::isfinite(v.x) || !std::isfinite(v.y))
    Fail("System.ArgumentException", std::string(what) + " must be finite, not (" + Show(v.x) + ", " + Show(v.y) + ")");
  return v;
}
Vector3 Finite(const Vector3& v, const char* what) {
  // The same rule in three dimensions: nothing is clamped or replaced, and a vector with one bad
  // coordinate is refused whole.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    Fail("System.ArgumentException",
         std::string(what) + " must be finite, not (" + Show(v.x) + ", " + Show(v.y) + ", " + Show(v.z) + ")");
  return v;
}
// A rotation as a unit quaternion; a zero or non-finite one is refused.
Quaternion Unit(const Quaternion& q, const char* what) {
  // A NaN or an infinity in one of the four parts makes the length NaN or infinite too, so the
  // single test of n below covers them all.
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A length below 1e-6 is treated as zero. Such a quaternion has no usable direction, and the
  // division below would blow up its rounding errors or divide by zero.
  if (!std::isfinite(n) || n < 1e-6f)
    Fail("System.ArgumentException", std::string(what) + " must be a finite rotation, not (" + Show(q.x) + ", " + Show(q.y) + ", " +
                                         Show(q.z) + ", " + Show(q.w) + ")");
  // Scripts may pass a quaternion of another length; it is scaled rather than refused. (0, 0, 0,
  // 2) has n = 2 and becomes (0, 0, 0, 1).
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// The quoted object name as the messages below use it, so that a failure tells which object of the
// scene it is about.
std::string NameOf(const Transform& t) { return "'" + t.ObjectName() + "'"; }

// ---- transforms ---------------------------------------------------------------------------

void GetPosition(Transform* t, Vector3* out) { *out = t->Position(); }
// The pattern of the setters here: the argument is checked first, under the name the script knows
// the property by, and only a good value reaches the engine. The getters write through `out` and
// check nothing.
void SetPosition(Transform* t, const Vector3& v) { t->SetPosition(Finite(v, "position")); }
void GetLocalPosition(Transform* t, Vector3* out) { *out = t->LocalPosition(); }
void SetLocalPosition(Transform* t, const Vector3& v) { t->SetLocalPosition(Finite(v, "localPosition")); }
void GetRotation(Transform* t, Quaternion* out) { *out = t->Rotation(); }
// Unit both checks and normalizes, so the engine gets a rotation of length 1 even when the
// script's own quaternion has drifted from it.
void SetRotation(Transform* t, const Quaternion& q) { t->SetRotation(Unit(q, "rotation")); }
void GetLocalRotation(Transform* t, Quaternion* out) { *out = t->LocalRotation(); }
void SetLocalRotation(Transform* t, const Quaternion& q) { t->SetLocalRotation(Unit(q, "localRotation")); }
void GetEulerAngles(Transform* t, Vector3* out) { *out = t->Rotation().EulerAngles(); }
// Only the quaternion made from the angles reaches the transform, and GetEulerAngles works them
// out again from the rotation. The three numbers read back may therefore differ from those
// written, though they stand for the same turn.
void SetEulerAngles(Transform* t, const Vector3& v) { t->SetRotation(Quaternion::Euler(Finite(v, "eulerAngles"))); }
void GetLocalEulerAngles(Transform* t, Vector3* out) { *out = t->LocalEulerAngles(); }
// Unlike the world version above, this hands the angles themselves to the transform, which has its
// own setter and getter for local angles.
void SetLocalEulerAngles(Transform* t, const Vector3& v) { t->SetLocalEulerAngles(Finite(v, "localEulerAngles")); }
void GetLocalScale(Transform* t, Vector3* out) { *out = t->LocalScale(); }
void SetLocalScale(Transform* t, const Vector3& v) { t->SetLocalScale(Finite(v, "localScale")); }
void GetLossyScale(Transform* t, Vector3* out) { *out = t->LossyScale(); }
// The transform is only read here, yet the point is checked as well: otherwise a NaN would come
// back as a result and surface far from its source.
void TransformPoint(Transform* t, const Vector3& v, Vector3* out) { *out = t->TransformPoint(Finite(v, "position")); }
void InverseTransformPoint(Transform* t, const Vector3& v, Vector3* out) {
  *out = t->InverseTransformPoint(Finite(v, "position"));
}

// The engine ignores a parent at or below the object; the layer hears why nothing moved.
void RefuseCycle(const Transform& t, const Transform* parent) {
  // A null parent means no parent and cannot form a cycle. The test relies on IsChildOf being true
  // for the object itself, which the "itself" wording below then picks out. With A above B above
  // C, placing A under C is refused because C is below A, while placing C under A passes.
  if (parent && parent->IsChildOf(&t)) {
    Fail("System.ArgumentException",
         "cannot place " + NameOf(t) + " under " + (parent == &t ? std::string("itself") : NameOf(*parent) + ", which is below it"));
  }
}

Transform* Parent(Transform* t) { return t->Parent(); }
// OrNull marks an argument that may be null; its `object` is then the null pointer, and the object
// is placed under no parent.
void SetParent(Transform* t, OrNull<Transform> parent, bool worldPositionStays) {
  // This has to come before the engine's SetParent, which would do nothing and report nothing on a
  // cycle.
  RefuseCycle(*t, parent.object);
  t->SetParent(parent.object, worldPositionStays);
}
int32_t ChildCount(Transform* t) { return t->ChildCount(); }
Transform* GetChild(Transform* t, int32_t index) {
  // Valid indices run from 0 to ChildCount() - 1. With three children, 3 is refused with "child
  // index 3 of 'name', which has 3 children", and an object without children refuses every index.
  if (index < 0 || index >= t->ChildCount()) {
    Fail("System.ArgumentOutOfRangeException", "child index " + std::to_string(index) + " of " + NameOf(*t) + ", which has " +
                                                   std::to_string(t->ChildCount()) + " children");
  }
  return t->GetChild(index);
}
Transform* Find(Transform* t, const std::string& path) { return t->Find(path); }
int32_t GetSiblingIndex(Transform* t) { return t->SiblingIndex(); }
void SetSiblingIndex(Transform* t, int32_t index) { t->SetSiblingIndex(index); }
void SetAsLastSibling(Transform* t) { t->SetAsLastSibling(); }
// First among the siblings is simply index 0, so this goes through the same engine call as
// SetSiblingIndex.
void SetAsFirstSibling(Transform* t) { t->SetSiblingIndex(0); }
Transform* Root(Transform* t) { return t->Root(); }
// Nothing is below a null ancestor, so the answer is false and the null pointer is not passed to
// the engine.
bool IsChildOf(Transform* t, OrNull<Transform> ancestor) { return ancestor.object && t->IsChildOf(ancestor.object); }

// ---- rectangle transforms -----------------------------------------------------------------

void GetAnchoredPosition(RectTransform* r, Vector2* out) { *out = r->AnchoredPosition(); }
// The rectangle setters follow the same pattern as the transform ones: finite values pass
// unchanged, whatever their sign or size, and others throw before the rectangle is touched.
void SetAnchoredPosition(RectTransform* r, const Vector2& v) { r->SetAnchoredPosition(Finite(v, "anchoredPosition")); }
void GetAnchoredPosition3D(RectTransform* r, Vector3* out) { *out = r->AnchoredPosition3D(); }
void SetAnchoredPosition3D(RectTransform* r, const Vector3& v) { r->SetAnchoredPosition3D(Finite(v, "anchoredPosition3D")); }
void GetSizeDelta(RectTransform* r, Vector2* out) { *out = r->SizeDelta(); }
void SetSizeDelta(RectTransform* r, const Vector2& v) { r->SetSizeDelta(Finite(v, "sizeDelta")); }
void GetAnchorMin(RectTransform* r, Vector2* out) { *out = r->AnchorMin(); }
void SetAnchorMin(RectTransform* r, const Vector2& v) { r->SetAnchorMin(Finite(v, "anchorMin")); }
void GetAnchorMax(RectTransform* r, Vector2* out) { *out = r->AnchorMax(); }
void SetAnchorMax(RectTransform* r, const Vector2& v) { r->SetAnchorMax(Finite(v, "anchorMax")); }
void GetPivot(RectTransform* r, Vector2* out) { *out = r->Pivot(); }
void SetPivot(RectTransform* r, const Vector2& v) { r->SetPivot(Finite(v, "pivot")); }
void GetOffsetMin(RectTransform* r, Vector2* out) { *out = r->OffsetMin(); }
void SetOffsetMin(RectTransform* r, const Vector2& v) { r->SetOffsetMin(Finite(v, "offsetMin")); }
void GetOffsetMax(RectTransform* r, Vector2* out) { *out = r->OffsetMax(); }
void SetOffsetMax(RectTransform* r, const Vector2& v) { r->SetOffsetMax(Finite(v, "offsetMax")); }
void GetRect(RectTransform* r, Rect* out) { *out = r->GetRect(); }
void SetSizeWithCurrentAnchors(RectTransform* r, int32_t axis, float size) {
  // The axis arrives as a plain integer, and the cast below would accept any number, so a value
  // with no axis behind it is stopped here. It is tested before the size, so a call with both
  // wrong reports the axis.
  if (axis != 0 && axis != 1) Fail("System.ArgumentOutOfRangeException", "axis " + std::to_string(axis) + " is neither 0 (horizontal) nor 1 (vertical)");
  r->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), Finite(size, "size"));
}
void SetInsetAndSizeFromParentEdge(RectTransform* r, int32_t edge, float inset, float size) {
  // The numbers follow the order in the message: 0 is left, 1 right, 2 top and 3 bottom. They are
  // cast straight to the engine's Edge, so the managed side and the engine must agree on that
  // order.
  if (edge < 0 || edge > 3) Fail("System.ArgumentOutOfRangeException", "edge " + std::to_string(edge) + " is not 0 to 3 (left, right, top, bottom)");
  // C++ does not fix the order in which arguments are evaluated, so when both inset and size are
  // bad, either one may be the one named in the exception.
  r->SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(edge), Finite(inset, "inset"), Finite(size, "size"));
}
// Hands over one corner per call, so a caller that wants all four calls it with index 0 to 3.
// `world` chooses between the corners in world space and those in the rectangle's own space.
void GetCorner(RectTransform* r, bool world, int32_t index, Vector3* out) {
  // Checked while the index is still signed: after the cast to size_t below, -1 would be a huge
  // subscript.
  if (index < 0 || index > 3) Fail("System.ArgumentOutOfRangeException", "corner " + std::to_string(index) + " is not 0 to 3");
  *out = (world ? r->GetWorldCorners() : r->GetLocalCorners())[static_cast<size_t>(index)];
}
void ForceUpdateRectTransforms(RectTransform* r) { r->ForceUpdateRectTransforms(); }

// ---- components by kind -------------------------------------------------------------------

int32_t KindIndex(const std::string& managedName) { return SceneKinds::IndexOf(managedName); }
// `kind` is an index into the SceneKinds table, which KindIndex looks up from the managed class
// name. Each row holds functions already bound to one component type, so a runtime number can
// select what is otherwise a template argument.
Component* GetComponentOfKind(GameObject* go, int32_t kind) { return SceneKinds::At(kind).get(*go); }
Component* AddComponentOfKind(GameObject* go, int32_t kind) {
  const SceneKind& k = SceneKinds::At(kind);
  // A row without an `add` function is a kind that scripts may look up but not add.
  if (!k.add) {
    // The reason is chosen from the name, and the order of the tests matters:
    // "Engine.RectTransform" also starts with "Engine.", so the transform test has to come before
    // the one for base kinds. Names that match neither get the last wording.
    Fail("System.ArgumentException", k.managedName + " cannot be added to '" + go->Name() + "' " +
                                         (k.managedName.ends_with("Transform") ? "(an object has exactly one transform)"
                                          : k.managedName.starts_with("Engine.") ? "(it is a base kind; add one of the kinds derived from it)"
                                                                                 : "(the host keeps the one it needs)"));
  }
  return k.add(*go);
}
Component* GetComponentInChildrenOfKind(GameObject* go, int32_t kind, bool includeInactive) {
  return SceneKinds::At(kind).getInChildren(*go, includeInactive);
}
std::vector<Component*> GetComponentsOfKind(GameObject* go, int32_t kind, bool children, bool includeInactive) {
  std::vector<Component*> found;
  // The flag for inactive objects only has meaning when children are searched. For the object
  // alone (children false) true is passed whatever the caller said, so asking an inactive object
  // for its own components is not cut short. With children true and includeInactive false, false
  // is passed.
  SceneKinds::At(kind).collect(*go, children, includeInactive || !children, found);
  return found;
}
// The rectangle transform is chosen when the object is made, because it cannot be added
// afterwards: an object has exactly one transform.
GameObject* CreateWithRect(const std::string& name) { return GameObject::CreateWith<RectTransform>(name); }

bool Enabled(engine::Behaviour* b) { return b->Enabled(); }
void SetEnabled(engine::Behaviour* b, bool on) { b->SetEnabled(on); }
bool IsActiveAndEnabled(engine::Behaviour* b) { return b->IsActiveAndEnabled(); }

// ---- copies ----------------------------------------------------------------------------

// A copy of `original` (a scene object, or a component: then the same component of the copy of
// its object) named as the platform names copies, placed under `parent` if given.
engine::Object* Instantiate(engine::Object* original, OrNull<Transform> parent, bool worldPositionStays) {
  // The pointer form of dynamic_cast gives null instead of throwing, so `component` doubles as the
  // flag for which of the two kinds of original was passed, and decides further down what is
  // returned.
  auto* component = dynamic_cast<Component*>(original);
  // For a component the whole object that carries it is copied, not just the component.
  GameObject* source = component ? &component->GetGameObject() : dynamic_cast<GameObject*>(original);
  // Reached when the original is neither of the two kinds; a null original ends here as well,
  // since both casts then give null.
  if (!source) Fail("System.ArgumentException", "only scene objects and components can be copied");
  GameObject* copy = engine::SceneObjectCopy::Copy(*source);
  // The name is built from the source, so "Lamp" gives "Lamp(Clone)", and a copy of that copy
  // gives "Lamp(Clone)(Clone)".
  copy->SetName(source->Name() + "(Clone)");
  // Without a parent the copy stays where SceneObjectCopy put it, and worldPositionStays has no
  // effect.
  if (parent.object) copy->GetTransform().SetParent(parent.object, worldPositionStays);
  if (!component) return copy;
  // The component of the same kind at the same place among those of its kind.
  const std::type_info& kind = typeid(*component);
  // Counts the components of exactly the same type that stand before the original. An object may
  // carry several of one type, so the type alone would not find the right one. For components A,
  // B, A and the second A as the original, nth becomes 1.
  int nth = 0;
  for (const auto& c : source->Components()) {
    // Stops before the original is counted, so nth is its zero-based place among its own kind.
    if (c.get() == component) break;
    if (typeid(*c) == kind) ++nth;
  }
  // Walks the copy in the same order and counts nth down on components of that type only, since
  // the && skips the decrement for others. With A, B, A and nth = 1, the first A compares 1 with 0
  // and leaves nth at 0, B is passed over, and the second A matches. This relies on the copy
  // keeping the order of the source.
  for (const auto& c : copy->Components())
    if (typeid(*c) == kind && nth-- == 0) return c.get();
  // Fail does not return, so the function needs no return statement after it.
  Fail("System.InvalidOperationException", "the copy of '" + source->Name() + "' has no " + engine::SceneRefs::KindName(kind) +
                                               " (the kind has no copier)");
}
// The same at a world pose, checked before anything is copied.
engine::Object* InstantiateAt(engine::Object* original, const Vector3& position, const Quaternion& rotation, OrNull<Transform> parent) {
  // Both checks come first because a throw after Instantiate would leave an unwanted copy in the
  // scene.
  const Vector3 p = Finite(position, "position");
  const Quaternion q = Unit(rotation, "rotation");
  // There is no point in keeping the world position while parenting, as the world position and
  // rotation are both set just below.
  engine::Object* copy = Instantiate(original, parent, false);
  auto* go = dynamic_cast<GameObject*>(copy);
  // Instantiate returns the same kind of thing it was given, an object or a component, so the
  // transform is reached in two ways. The reference cast would throw std::bad_cast on anything
  // else rather than yield null.
  Transform& t = go ? go->GetTransform() : dynamic_cast<Component&>(*copy).GetTransform();
  // The pose is set after the copy has its parent. These are world values, and parenting with
  // worldPositionStays false after them could move the copy away again.
  t.SetPosition(p);
  t.SetRotation(q);
  // The caller gets back what Instantiate found, so a component original yields the copy's
  // component and not its object.
  return copy;
}

// ---- plain settings of cameras, canvases, scalers, raycasters -----------------------------

template <class M>
struct FieldOf;
// Takes a pointer to a data member apart into the class that declares it and the type of the
// field. Get, Set, GetOut and SetRef build their signatures from these two, so naming the field is
// enough. For a field inherited from a base class, Class is that base.
template <class C, class V>
struct FieldOf<V C::*> {
  using Class = C;
  using Value = V;
};
// Each field used as F makes a separate ordinary function, whose address the table at the end
// passes to Member like that of a handwritten one.
template <auto F>
typename FieldOf<decltype(F)>::Value Get(typename FieldOf<decltype(F)>::Class* c) {
  return c->*F;
}
// Takes the value by copy, for small fields such as numbers and switches; SetRef does the same for
// larger ones by reference.
template <auto F>
void Set(typename FieldOf<decltype(F)>::Class* c, typename FieldOf<decltype(F)>::Value v) {
  // Decided at compile time, so integers and bools skip the check. The template does not know the
  // field's name, which is why the message can only say "the value".
  if constexpr (std::is_floating_point_v<decltype(v)>) Finite(v, "the value");
  c->*F = v;
}
// For fields that are structures, such as a colour or a rectangle: the result is written to the
// caller's memory instead of being returned, as with the transform getters.
template <auto F>
void GetOut(typename FieldOf<decltype(F)>::Class* c, typename FieldOf<decltype(F)>::Value* out) {
  *out = c->*F;
}
// Stores the structure as it comes. A field with a rule of its own gets a handwritten setter
// instead, as referenceResolution does with SetReferenceResolution.
template <auto F>
void SetRef(typename FieldOf<decltype(F)>::Class* c, const typename FieldOf<decltype(F)>::Value& v) {
  c->*F = v;
}

// Does the same as Set would, except that a refused value is reported under the property's name.
void SetOrthographicSize(engine::Camera* c, float size) { c->orthographicSize = Finite(size, "orthographicSize"); }
// The pixel rectangle is reached through methods of the camera and not as a field, so the field
// templates above cannot serve it.
void GetPixelRect(engine::Camera* c, Rect* out) { *out = c->PixelRect(); }
void SetPixelRect(engine::Camera* c, const Rect& r) { c->SetPixelRect(r); }

int32_t RenderMode(engine::Canvas* c) { return static_cast<int32_t>(c->renderMode); }
void SetRenderMode(engine::Canvas* c, int32_t mode) {
  // Enums cross to the managed side as integers. The range is tested before the cast because the
  // cast itself accepts any number; 3 would otherwise be stored as a mode that does not exist.
  if (mode < 0 || mode > 2) Fail("System.ArgumentOutOfRangeException", "render mode " + std::to_string(mode) + " is not 0 to 2 (overlay, camera, world)");
  c->renderMode = static_cast<engine::RenderMode>(mode);
}
engine::Camera* WorldCamera(engine::Canvas* c) { return c->worldCamera.Get(); }
// A null camera is allowed and leaves the canvas without one.
void SetWorldCamera(engine::Canvas* c, OrNull<engine::Camera> camera) { c->worldCamera = camera.object; }
float CanvasScaleFactor(engine::Canvas* c) { return c->ScaleFactor(); }
void SetCanvasScaleFactor(engine::Canvas* c, float scale) {
  // Finite runs first, so NaN and infinity are reported as not finite, and the comparison only has
  // to refuse zero and negative scales.
  if (!(Finite(scale, "scaleFactor") > 0)) Fail("System.ArgumentOutOfRangeException", "scaleFactor must be above 0, not " + Show(scale));
  c->SetScaleFactor(scale);
}
void ForceUpdateCanvases() { engine::Canvas::ForceUpdateCanvases(); }
bool IsRootCanvas(engine::Canvas* c) { return c->IsRootCanvas(); }
// The engine returns a const pointer, while the result handed to scripts is an ordinary canvas
// they may change, hence the const_cast.
engine::Canvas* RootCanvas(engine::Canvas* c) { return const_cast<engine::Canvas*>(c->RootCanvas()); }

int32_t ScaleMode(engine::CanvasScaler* s) { return static_cast<int32_t>(s->uiScaleMode); }
void SetScaleMode(engine::CanvasScaler* s, int32_t mode) {
  // Same rule as for the render mode: test the integer, then cast it, so the scaler holds only
  // modes that exist.
  if (mode < 0 || mode > 2) Fail("System.ArgumentOutOfRangeException", "scale mode " + std::to_string(mode) + " is not 0 to 2");
  s->uiScaleMode = static_cast<engine::ScaleMode>(mode);
}
int32_t MatchMode(engine::CanvasScaler* s) { return static_cast<int32_t>(s->screenMatchMode); }
void SetMatchMode(engine::CanvasScaler* s, int32_t mode) {
  if (mode < 0 || mode > 2) Fail("System.ArgumentOutOfRangeException", "screen match mode " + std::to_string(mode) + " is not 0 to 2");
  s->screenMatchMode = static_cast<engine::ScreenMatchMode>(mode);
}
void SetReferenceResolution(engine::CanvasScaler* s, const Vector2& v) {
  // Finite checks both coordinates and returns the vector, so by the time v.y is compared it is
  // known to be finite as well. (1920, 0) passes Finite and is then refused here, because both
  // directions must be above 0.
  if (!(Finite(v, "referenceResolution").x > 0 && v.y > 0))
    Fail("System.ArgumentOutOfRangeException", "referenceResolution must be above 0 in both directions, not (" + Show(v.x) + ", " + Show(v.y) + ")");
  s->referenceResolution = v;
}

float GroupAlpha(engine::CanvasGroup* g) { return g->Alpha(); }
// Only finiteness is checked here; a finite alpha outside 0 to 1 is passed on to the group as it
// is.
void SetGroupAlpha(engine::CanvasGroup* g, float a) { g->SetAlpha(Finite(a, "alpha")); }
bool GroupInteractable(engine::CanvasGroup* g) { return g->Interactable(); }
void SetGroupInteractable(engine::CanvasGroup* g, bool on) { g->SetInteractable(on); }
bool GroupBlocksRaycasts(engine::CanvasGroup* g) { return g->BlocksRaycasts(); }
void SetGroupBlocksRaycasts(engine::CanvasGroup* g, bool on) { g->SetBlocksRaycasts(on); }
bool GroupIgnoresParents(engine::CanvasGroup* g) { return g->IgnoreParentGroups(); }
void SetGroupIgnoresParents(engine::CanvasGroup* g, bool on) { g->SetIgnoreParentGroups(on); }

// ---- animators ----------------------------------------------------------------------------

void Play(engine::Animator* a, const std::string& clip, float normalizedTime) {
  // A clip that is missing only logs a warning and the script runs on, whereas a time that is not
  // finite throws before the animator is asked to play anything.
  if (!a->Play(clip, Finite(normalizedTime, "normalizedTime"))) {
    engine::Debug::LogWarning("Animator.Play: '" + a->ObjectName() + "' has no clip named '" + clip + "'");
  }
}
// Zero and negative speeds are finite and pass. It is handwritten rather than made with Set so
// that the message can say "speed".
void SetSpeed(engine::Animator* a, float speed) { a->speed = Finite(speed, "speed"); }

// ---- UtilityScript's scene operations -----------------------------------------------------

GameObject* InitstanceObj(GameObject* obj, bool isReset) { return UtilitySceneObjects::InitstanceObj(obj, isReset); }
RectTransform* Setparent2D(GameObject* obj, Transform* parent, bool isInstantiate, bool isRest) {
  // With isInstantiate it is a copy that gets placed, and a copy may go below the original without
  // forming a cycle, so only a move of the object itself is checked.
  if (!isInstantiate) RefuseCycle(obj->GetTransform(), parent);
  RectTransform* placed = UtilitySceneObjects::Setparent2D(obj, parent, isInstantiate, isRest);
  // A null result means that the object could not be given a rectangle transform. It is turned
  // into an exception here, so the script does not receive a null it might only trip over later.
  if (!placed) {
    Fail("System.InvalidOperationException", "Setparent2D: '" + obj->Name() +
                                                 "' was made with a plain transform and cannot take a rectangle one; place a copy of it instead");
  }
  return placed;
}
Transform* Setparent3D(GameObject* obj, Transform* parent, bool isInstantiate, bool isRest) {
  // As in Setparent2D, the cycle check applies only when the object itself is moved.
  if (!isInstantiate) RefuseCycle(obj->GetTransform(), parent);
  return UtilitySceneObjects::Setparent3D(obj, parent, isInstantiate, isRest);
}
void SetParent2D(RectTransform* rect, OrNull<Transform> parent, bool isRest) {
  // Here an existing rectangle is always moved and never copied, so the check has no condition. A
  // null parent passes it.
  RefuseCycle(*rect, parent.object);
  UtilitySceneObjects::SetParent2D(rect, parent.object, isRest);
}
Component* UtilityGetComponent(const std::string& path, Transform* parent, int32_t kind) {
  // Looks up by path and kind: the row of the kind supplies the version of the utility for that
  // component type, just as GetComponentOfKind uses its `get`.
  return SceneKinds::At(kind).utilityGet(path, parent);
}
std::vector<Component*> UtilityGetComponentsInChildren(const std::string& path, Transform* parent, int32_t kind) {
  return SceneKinds::At(kind).utilityGetAll(path, parent);
}
GameObject* NewSceneObj(const std::string& name) { return UtilitySceneObjects::NewSceneObj(name); }
GameObject* GetEmptyObj(const std::string& name, OrNull<Transform> parent) { return UtilitySceneObjects::GetEmptyObj(name, parent.object); }
RectTransform* GetUIEmptyObj(const std::string& name, OrNull<Transform> parent) {
  return UtilitySceneObjects::GetUIEmptyObj(name, parent.object);
}
GameObject* GetSceneObject(const std::string& path, Transform* parent) { return UtilitySceneObjects::GetSceneObject(path, parent); }
std::vector<RectTransform*> GetSelectComponent(Transform* parent, const std::string& key) {
  return UtilitySceneObjects::GetSelectComponent(parent, key);
}
void ReSetObj(GameObject* obj) { UtilitySceneObjects::ReSetObj(obj); }
Transform* GetBoneTransform(const std::string& name, Transform* parent) { return UtilitySceneObjects::GetBoneTransform(name, parent); }
void UpdateBones(engine::SkinnedMeshRenderer* renderer, Transform* bonesRoot) { UtilitySceneObjects::UpdateBones(renderer, bonesRoot); }
void ImmediateReBuildUI(RectTransform* rect) { UtilitySceneObjects::ImmediateReBuildUI(rect); }

void RegisterBtn(engine::Button* btn, engine::ScriptDelegate ac) {
  // The managed delegate is wrapped in a native action together with a label that names the
  // button. The label is built now, so it keeps the name the button had at registration even if
  // the object is renamed later.
  UtilitySceneObjects::RegisterBtn(btn, engine::MakeHostAction<>(std::move(ac), "click action of '" + btn->ObjectName() + "'"));
}
void RegisterToggle(engine::Toggle* toggle, engine::ScriptAction<bool> ac) {
  // The template argument is the type of the value the action receives: bool for a toggle, float
  // for a slider, nothing for a button.
  UtilitySceneObjects::RegisterToggle(toggle, engine::MakeHostAction<bool>(std::move(ac), "toggle action of '" + toggle->ObjectName() + "'"));
}
void RegisterSlider(engine::Slider* slider, engine::ScriptAction<float> ac) {
  UtilitySceneObjects::RegisterSlider(slider, engine::MakeHostAction<float>(std::move(ac), "slider action of '" + slider->ObjectName() + "'"));
}
// The result comes back through `desPos`, a reference here and not a pointer as in the getters
// above. The camera may be null and is passed on as such.
void ScreenToRectPos(RectTransform* parentRect, const Vector2& screenPos, OrNull<engine::Camera> uicamera, Vector2& desPos) {
  UtilitySceneObjects::ScreenToRectPos(parentRect, Finite(screenPos, "screenPos"), uicamera.object, desPos);
}
void AddEventTriggerFun(engine::EventTrigger* trigger, int32_t eventTriggerType, engine::ScriptAction<int64_t> ac) {
  // The upper bound is taken from the last enumerator, Cancel, while the message spells out 0 to
  // 16. If event kinds are added after Cancel, both the bound and the text need changing.
  if (eventTriggerType < 0 || eventTriggerType > static_cast<int32_t>(engine::EventTriggerType::Cancel)) {
    Fail("System.ArgumentOutOfRangeException", "event kind " + std::to_string(eventTriggerType) + " is not 0 to 16 (pointer enters ... cancel)");
  }
  // The managed action does not get the event record itself but a 64-bit number for it. The Event
  // functions below take that number and look the record up again through SceneEvents, which is
  // why they are only of use while the action runs.
  UtilitySceneObjects::AddEventTriggerFun(
      trigger, eventTriggerType, SceneEvents::Forwarding(std::move(ac), "event-trigger action of '" + trigger->ObjectName() + "'"));
}

// ---- event records (while the action of an event runs) -------------------------------------

int32_t EventKind(int64_t e) {
  engine::BaseEventData& data = SceneEvents::Get(e);
  // Tells the managed side which details it may ask for: 1 is a pointer event, 2 a move event, and
  // 0 an event with only the common data, such as the used flag and the selected object.
  if (dynamic_cast<engine::PointerEventData*>(&data)) return 1;
  if (dynamic_cast<engine::AxisEventData*>(&data)) return 2;
  return 0;
}
bool EventUsed(int64_t e) { return SceneEvents::Get(e).used; }
void UseEvent(int64_t e) { SceneEvents::Get(e).Use(); }
GameObject* EventSelected(int64_t e) { return SceneEvents::Get(e).SelectedObject(); }
void EventVector(int64_t e, int32_t which, Vector2* out) {
  // Vector 4 belongs to move events and the others to pointer events, so it is handled before
  // SceneEvents::Pointer asks for a pointer event.
  if (which == 4) {
    auto* axis = dynamic_cast<engine::AxisEventData*>(&SceneEvents::Get(e));
    // The cast gives null for an event of another kind; asking a click for its move vector is an
    // error in the calling script and is reported as one.
    if (!axis) Fail("System.InvalidOperationException", "event " + std::to_string(e) + " is not a move event");
    *out = axis->moveVector;
    return;
  }
  // Fetched before `which` is looked at, so from here on the event has to be a pointer event,
  // whichever vector is wanted.
  const engine::PointerEventData& p = SceneEvents::Pointer(e);
  switch (which) {
    case 0: *out = p.position; return;
    case 1: *out = p.delta; return;
    case 2: *out = p.pressPosition; return;
    case 3: *out = p.scrollDelta; return;
  }
  // Reached when `which` matches no case, for example 5 or -1. Nothing has been written to `out`
  // by then.
  Fail("System.ArgumentOutOfRangeException", "no vector " + std::to_string(which) + " of an event");
}
int32_t EventNumber(int64_t e, int32_t which) {
  // As in EventVector, 4 is the move event's entry, here the direction as an integer. That is why
  // the cases below jump from 3 to 5.
  if (which == 4) {
    auto* axis = dynamic_cast<engine::AxisEventData*>(&SceneEvents::Get(e));
    if (!axis) Fail("System.InvalidOperationException", "event " + std::to_string(e) + " is not a move event");
    return static_cast<int32_t>(axis->moveDir);
  }
  const engine::PointerEventData& p = SceneEvents::Pointer(e);
  switch (which) {
    case 0: return p.pointerId;
    case 1: return p.clickCount;
    case 2: return static_cast<int32_t>(p.button);
    // Enums and switches share this one integer channel: the button goes out as its enum number,
    // and dragging and eligibleForClick as 1 or 0.
    case 3: return p.dragging ? 1 : 0;
    case 5: return p.eligibleForClick ? 1 : 0;
  }
  Fail("System.ArgumentOutOfRangeException", "no number " + std::to_string(which) + " of an event");
}
// Objects come only from pointer events, so 4 has no special meaning here: it is the raw press
// target, not a move event's value as in EventVector and EventNumber.
GameObject* EventObject(int64_t e, int32_t which) {
  const engine::PointerEventData& p = SceneEvents::Pointer(e);
  switch (which) {
    // The record keeps references to objects, and Get turns one into the plain pointer that is
    // returned; the pressed object in case 1 is read through a method instead.
    case 0: return p.pointerEnter.Get();
    case 1: return p.PointerPress();
    case 2: return p.pointerDrag.Get();
    case 3: return p.pointerClick.Get();
    case 4: return p.rawPointerPress.Get();
  }
  Fail("System.ArgumentOutOfRangeException", "no object " + std::to_string(which) + " of an event");
}

void StrToColor(const std::string& text, float alpha, Color* out) { *out = UtilitySceneObjects::StrToColor(text, alpha); }

}  // namespace

// Builds the table that ties the functions above to the managed side. Each row gives the function,
// the managed class, the name of its native method and the names of the parameters in order. The
// call also has a side effect, the kind namer set below, so it has to run before references are
// expected to arrive as their own managed classes.
std::vector<engine::NativeMember> HostApiSceneMembers() {
  using engine::Member;
  // References are wrapped as the managed class of their kind from now on.
  engine::SceneRefs::SetKindNamer(&SceneKinds::ManagedNameOf);
  // Short names for the classes that fill many rows. The class is part of what identifies a row,
  // since method names repeat: "NativeGetRect" stands under both the rectangle transform and the
  // camera, and "NativeScaleFactor" under both the canvas and its scaler.
  constexpr const char* T = "Engine.Transform";
  constexpr const char* R = "Engine.RectTransform";
  constexpr const char* Cam = "Engine.Camera";
  constexpr const char* Cv = "Engine.Canvas";
  constexpr const char* Sc = "Engine.CanvasScaler";
  constexpr const char* U = "Common.UtilitySceneObjects";
  // When a row is added, the parameter text must list one name for each parameter of the function,
  // in the same order, including the one that receives a result. GetCorner has four, "obj, world,
  // index, value", and ForceUpdateCanvases has none, so its text is empty.
  return {
      Member<&GetPosition>(T, "NativeGetPosition", "obj, value"),
      Member<&SetPosition>(T, "NativeSetPosition", "obj, value"),
      Member<&GetLocalPosition>(T, "NativeGetLocalPosition", "obj, value"),
      Member<&SetLocalPosition>(T, "NativeSetLocalPosition", "obj, value"),
      Member<&GetRotation>(T, "NativeGetRotation", "obj, value"),
      Member<&SetRotation>(T, "NativeSetRotation", "obj, value"),
      Member<&GetLocalRotation>(T, "NativeGetLocalRotation", "obj, value"),
      Member<&SetLocalRotation>(T, "NativeSetLocalRotation", "obj, value"),
      Member<&GetEulerAngles>(T, "NativeGetEulerAngles", "obj, value"),
      Member<&SetEulerAngles>(T, "NativeSetEulerAngles", "obj, value"),
      Member<&GetLocalEulerAngles>(T, "NativeGetLocalEulerAngles", "obj, value"),
      Member<&SetLocalEulerAngles>(T, "NativeSetLocalEulerAngles", "obj, value"),
      Member<&GetLocalScale>(T, "NativeGetLocalScale", "obj, value"),
      Member<&SetLocalScale>(T, "NativeSetLocalScale", "obj, value"),
      Member<&GetLossyScale>(T, "NativeGetLossyScale", "obj, value"),
      Member<&TransformPoint>(T, "NativeTransformPoint", "obj, position, result"),
      Member<&InverseTransformPoint>(T, "NativeInverseTransformPoint", "obj, position, result"),
      Member<&Parent>(T, "NativeParent", "obj"),
      Member<&SetParent>(T, "NativeSetParent", "obj, parent, worldPositionStays"),
      Member<&ChildCount>(T, "NativeChildCount", "obj"),
      Member<&GetChild>(T, "NativeGetChild", "obj, index"),
      Member<&Find>(T, "NativeFindChild", "obj, path"),
      Member<&GetSiblingIndex>(T, "NativeGetSiblingIndex", "obj"),
      Member<&SetSiblingIndex>(T, "NativeSetSiblingIndex", "obj, index"),
      Member<&SetAsLastSibling>(T, "NativeSetAsLastSibling", "obj"),
      Member<&SetAsFirstSibling>(T, "NativeSetAsFirstSibling", "obj"),
      Member<&Root>(T, "NativeRoot", "obj"),
      Member<&IsChildOf>(T, "NativeIsChildOf", "obj, parent"),

      Member<&GetAnchoredPosition>(R, "NativeGetAnchoredPosition", "obj, value"),
      Member<&SetAnchoredPosition>(R, "NativeSetAnchoredPosition", "obj, value"),
      Member<&GetAnchoredPosition3D>(R, "NativeGetAnchoredPosition3D", "obj, value"),
      Member<&SetAnchoredPosition3D>(R, "NativeSetAnchoredPosition3D", "obj, value"),
      Member<&GetSizeDelta>(R, "NativeGetSizeDelta", "obj, value"),
      Member<&SetSizeDelta>(R, "NativeSetSizeDelta", "obj, value"),
      Member<&GetAnchorMin>(R, "NativeGetAnchorMin", "obj, value"),
      Member<&SetAnchorMin>(R, "NativeSetAnchorMin", "obj, value"),
      Member<&GetAnchorMax>(R, "NativeGetAnchorMax", "obj, value"),
      Member<&SetAnchorMax>(R, "NativeSetAnchorMax", "obj, value"),
      Member<&GetPivot>(R, "NativeGetPivot", "obj, value"),
      Member<&SetPivot>(R, "NativeSetPivot", "obj, value"),
      Member<&GetOffsetMin>(R, "NativeGetOffsetMin", "obj, value"),
      Member<&SetOffsetMin>(R, "NativeSetOffsetMin", "obj, value"),
      Member<&GetOffsetMax>(R, "NativeGetOffsetMax", "obj, value"),
      Member<&SetOffsetMax>(R, "NativeSetOffsetMax", "obj, value"),
      Member<&GetRect>(R, "NativeGetRect", "obj, value"),
      Member<&SetSizeWithCurrentAnchors>(R, "NativeSetSizeWithCurrentAnchors", "obj, axis, size"),
      Member<&SetInsetAndSizeFromParentEdge>(R, "NativeSetInsetAndSizeFromParentEdge", "obj, edge, inset, size"),
      Member<&GetCorner>(R, "NativeGetCorner", "obj, world, index, value"),
      Member<&ForceUpdateRectTransforms>(R, "NativeForceUpdateRectTransforms", "obj"),

      Member<&Instantiate>("Engine.Object", "NativeInstantiate", "original, parent, worldPositionStays"),
      Member<&InstantiateAt>("Engine.Object", "NativeInstantiateAt", "original, position, rotation, parent"),
      Member<&KindIndex>("Engine.Component", "NativeKindIndex", "managedName"),
      Member<&GetComponentOfKind>("Engine.GameObject", "NativeGetComponent", "obj, kind"),
      Member<&AddComponentOfKind>("Engine.GameObject", "NativeAddComponent", "obj, kind"),
      Member<&GetComponentInChildrenOfKind>("Engine.GameObject", "NativeGetComponentInChildren", "obj, kind, includeInactive"),
      Member<&GetComponentsOfKind>("Engine.GameObject", "NativeGetComponents", "obj, kind, children, includeInactive"),
      Member<&CreateWithRect>("Engine.GameObject", "NativeCreateWithRect", "name"),
      Member<&Enabled>("Engine.Behaviour", "NativeEnabled", "obj"),
      Member<&SetEnabled>("Engine.Behaviour", "NativeSetEnabled", "obj, value"),
      Member<&IsActiveAndEnabled>("Engine.Behaviour", "NativeIsActiveAndEnabled", "obj"),

      Member<&Get<&engine::Camera::orthographic>>(Cam, "NativeOrthographic", "obj"),
      Member<&Set<&engine::Camera::orthographic>>(Cam, "NativeSetOrthographic", "obj, value"),
      Member<&Get<&engine::Camera::orthographicSize>>(Cam, "NativeOrthographicSize", "obj"),
      Member<&SetOrthographicSize>(Cam, "NativeSetOrthographicSize", "obj, value"),
      Member<&Get<&engine::Camera::fieldOfView>>(Cam, "NativeFieldOfView", "obj"),
      Member<&Set<&engine::Camera::fieldOfView>>(Cam, "NativeSetFieldOfView", "obj, value"),
      Member<&Get<&engine::Camera::nearClipPlane>>(Cam, "NativeNearClipPlane", "obj"),
      Member<&Set<&engine::Camera::nearClipPlane>>(Cam, "NativeSetNearClipPlane", "obj, value"),
      Member<&Get<&engine::Camera::farClipPlane>>(Cam, "NativeFarClipPlane", "obj"),
      Member<&Set<&engine::Camera::farClipPlane>>(Cam, "NativeSetFarClipPlane", "obj, value"),
      Member<&Get<&engine::Camera::depth>>(Cam, "NativeDepth", "obj"),
      Member<&Set<&engine::Camera::depth>>(Cam, "NativeSetDepth", "obj, value"),
      Member<&Get<&engine::Camera::cullingMask>>(Cam, "NativeCullingMask", "obj"),
      Member<&Set<&engine::Camera::cullingMask>>(Cam, "NativeSetCullingMask", "obj, value"),
      Member<&GetOut<&engine::Camera::backgroundColor>>(Cam, "NativeGetBackgroundColor", "obj, value"),
      Member<&SetRef<&engine::Camera::backgroundColor>>(Cam, "NativeSetBackgroundColor", "obj, value"),
      Member<&GetOut<&engine::Camera::rect>>(Cam, "NativeGetRect", "obj, value"),
      Member<&SetRef<&engine::Camera::rect>>(Cam, "NativeSetRect", "obj, value"),
      Member<&GetPixelRect>(Cam, "NativeGetPixelRect", "obj, value"),
      Member<&SetPixelRect>(Cam, "NativeSetPixelRect", "obj, value"),

      Member<&RenderMode>(Cv, "NativeRenderMode", "obj"),
      Member<&SetRenderMode>(Cv, "NativeSetRenderMode", "obj, value"),
      Member<&Get<&engine::Canvas::sortingOrder>>(Cv, "NativeSortingOrder", "obj"),
      Member<&Set<&engine::Canvas::sortingOrder>>(Cv, "NativeSetSortingOrder", "obj, value"),
      Member<&Get<&engine::Canvas::overrideSorting>>(Cv, "NativeOverrideSorting", "obj"),
      Member<&Set<&engine::Canvas::overrideSorting>>(Cv, "NativeSetOverrideSorting", "obj, value"),
      Member<&Get<&engine::Canvas::planeDistance>>(Cv, "NativePlaneDistance", "obj"),
      Member<&Set<&engine::Canvas::planeDistance>>(Cv, "NativeSetPlaneDistance", "obj, value"),
      Member<&WorldCamera>(Cv, "NativeWorldCamera", "obj"),
      Member<&SetWorldCamera>(Cv, "NativeSetWorldCamera", "obj, value"),
      Member<&CanvasScaleFactor>(Cv, "NativeScaleFactor", "obj"),
      Member<&SetCanvasScaleFactor>(Cv, "NativeSetScaleFactor", "obj, value"),
      Member<&IsRootCanvas>(Cv, "NativeIsRootCanvas", "obj"),
      Member<&ForceUpdateCanvases>(Cv, "NativeForceUpdateCanvases", ""),
      Member<&RootCanvas>(Cv, "NativeRootCanvas", "obj"),

      Member<&ScaleMode>(Sc, "NativeScaleMode", "obj"),
      Member<&SetScaleMode>(Sc, "NativeSetScaleMode", "obj, value"),
      Member<&MatchMode>(Sc, "NativeMatchMode", "obj"),
      Member<&SetMatchMode>(Sc, "NativeSetMatchMode", "obj, value"),
      Member<&GetOut<&engine::CanvasScaler::referenceResolution>>(Sc, "NativeGetReferenceResolution", "obj, value"),
      Member<&SetReferenceResolution>(Sc, "NativeSetReferenceResolution", "obj, value"),
      Member<&Get<&engine::CanvasScaler::matchWidthOrHeight>>(Sc, "NativeMatchWidthOrHeight", "obj"),
      Member<&Set<&engine::CanvasScaler::matchWidthOrHeight>>(Sc, "NativeSetMatchWidthOrHeight", "obj, value"),
      Member<&Get<&engine::CanvasScaler::scaleFactor>>(Sc, "NativeScaleFactor", "obj"),
      Member<&Set<&engine::CanvasScaler::scaleFactor>>(Sc, "NativeSetScaleFactor", "obj, value"),
      Member<&Get<&engine::CanvasScaler::referencePixelsPerUnit>>(Sc, "NativeReferencePixelsPerUnit", "obj"),
      Member<&Set<&engine::CanvasScaler::referencePixelsPerUnit>>(Sc, "NativeSetReferencePixelsPerUnit", "obj, value"),
      Member<&Get<&engine::GraphicRaycaster::ignoreReversedGraphics>>("Engine.GraphicRaycaster", "NativeIgnoreReversedGraphics", "obj"),
      Member<&Set<&engine::GraphicRaycaster::ignoreReversedGraphics>>("Engine.GraphicRaycaster", "NativeSetIgnoreReversedGraphics", "obj, value"),

      Member<&GroupAlpha>("Engine.CanvasGroup", "NativeAlpha", "obj"),
      Member<&SetGroupAlpha>("Engine.CanvasGroup", "NativeSetAlpha", "obj, value"),
      Member<&GroupInteractable>("Engine.CanvasGroup", "NativeInteractable", "obj"),
      Member<&SetGroupInteractable>("Engine.CanvasGroup", "NativeSetInteractable", "obj, value"),
      Member<&GroupBlocksRaycasts>("Engine.CanvasGroup", "NativeBlocksRaycasts", "obj"),
      Member<&SetGroupBlocksRaycasts>("Engine.CanvasGroup", "NativeSetBlocksRaycasts", "obj, value"),
      Member<&GroupIgnoresParents>("Engine.CanvasGroup", "NativeIgnoreParentGroups", "obj"),
      Member<&SetGroupIgnoresParents>("Engine.CanvasGroup", "NativeSetIgnoreParentGroups", "obj, value"),

      Member<&Play>("Engine.Animator", "NativePlay", "obj, stateName, normalizedTime"),
      Member<&Get<&engine::Animator::speed>>("Engine.Animator", "NativeSpeed", "obj"),
      Member<&SetSpeed>("Engine.Animator", "NativeSetSpeed", "obj, value"),

      Member<&InitstanceObj>(U, "NativeInitstanceObj", "obj, isReset"),
      Member<&Setparent2D>(U, "NativeSetparent2D", "obj, parent, isInstantiate, isRest"),
      Member<&Setparent3D>(U, "NativeSetparent3D", "obj, parent, isInstantiate, isRest"),
      Member<&SetParent2D>(U, "NativeSetParent2D", "rect, parent, isRest"),
      Member<&UtilityGetComponent>(U, "NativeGetComponent", "path, parent, kind"),
      Member<&UtilityGetComponentsInChildren>(U, "NativeGetComponentsInChildren", "path, parent, kind"),
      Member<&NewSceneObj>(U, "NativeNewSceneObj", "name"),
      Member<&GetEmptyObj>(U, "NativeGetEmptyObj", "objName, parent"),
      Member<&GetUIEmptyObj>(U, "NativeGetUIEmptyObj", "objName, parent"),
      Member<&GetSceneObject>(U, "NativeGetSceneObject", "path, parent"),
      Member<&GetSelectComponent>(U, "NativeGetSelectComponent", "parent, key"),
      Member<&ReSetObj>(U, "NativeReSetObj", "obj"),
      Member<&GetBoneTransform>(U, "NativeGetBoneTransform", "name, parent"),
      Member<&UpdateBones>(U, "NativeUpdateBones", "skinneRenderer, bonesRoot"),
      Member<&ImmediateReBuildUI>(U, "NativeImmediateReBuildUI", "uiRect"),
      Member<&RegisterBtn>(U, "NativeRegisterBtn", "btn, ac"),
      Member<&RegisterToggle>(U, "NativeRegisterToggle", "toggle, ac"),
      Member<&RegisterSlider>(U, "NativeRegisterSlider", "slider, ac"),
      Member<&ScreenToRectPos>(U, "NativeScreenToRectPos", "parentRect, screenPos, uicamera, desPos"),
      Member<&AddEventTriggerFun>(U, "NativeAddEventTriggerFun", "trigger, eventTriggerType, ac"),
      Member<&EventKind>("Engine.BaseEventData", "NativeKind", "eventNumber"),
      Member<&EventUsed>("Engine.BaseEventData", "NativeUsed", "eventNumber"),
      Member<&UseEvent>("Engine.BaseEventData", "NativeUse", "eventNumber"),
      Member<&EventSelected>("Engine.BaseEventData", "NativeSelectedObject", "eventNumber"),
      Member<&EventVector>("Engine.BaseEventData", "NativeVector", "eventNumber, which, value"),
      Member<&EventNumber>("Engine.BaseEventData", "NativeNumber", "eventNumber, which"),
      Member<&EventObject>("Engine.BaseEventData", "NativeObject", "eventNumber, which"),
      Member<&StrToColor>(U, "NativeStrToColor", "hexColorStrng, alpha, value"),
  };
}

}  // namespace Tavrel
