// Graphics: the drawn parts of the interface. A graphic has a colour, a pointer-target flag
// and a renderer record (CanvasRenderer, added with it). It builds its mesh only when it is
// dirty: a change marks it (SetVerticesDirty for the shape, SetMaterialDirty for the texture),
// and the UI rebuild of the frame (after the late hooks) then builds the mesh into a mesh
// builder, runs the object's mesh modifiers in component order, and hands the result to the
// renderer. A frame with nothing dirty builds nothing.
//
// Cross-fades change the renderer's colour (the render colour), never the graphic's own colour;
// a fade of duration 0, or on an inactive graphic, applies at once.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Camera;
class Canvas;
class CanvasRenderer;
class IMeshModifier;
class RectTransform;
class VertexHelper;

class Graphic : public UIBehaviour {
 public:
  Graphic();
  ~Graphic() override;

  Color GetColor() const { return color_; }
  void SetColor(Color c);
  // Whether the pointer can hit this graphic.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // The texture the mesh is drawn with; null draws plain white.
  virtual std::shared_ptr<const Texture> MainTexture() const { return nullptr; }

  // The object's rectangle; null when the object was made with a plain transform.
  RectTransform* GetRectTransform() const;
  // The renderer record, added to the object when it has none.
  CanvasRenderer& GetCanvasRenderer();
  // The nearest canvas at or above this object; null when there is none.
  Canvas* GetCanvas() const;
  // Draw position within its canvas from the last traversal; -1 when it was not drawn.
  int Depth() const;

  void SetAllDirty();
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  // Its preferred size may have changed: layout controllers on the object run again.
  virtual void SetLayoutDirty();
  bool IsVerticesDirty() const { return verticesDirty_; }
  bool IsMaterialDirty() const { return materialDirty_; }

  // Builds what is dirty now; the UI rebuild calls it. `scratch` is the builder to build in.
  void Rebuild(VertexHelper& scratch);

  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // Moves a running fade on by one frame; false once it is over.
  bool AdvanceFade(float scaledSeconds, float unscaledSeconds);

  // Whether the pointer at this screen point may hit this graphic, judged by the raycast
  // filters on its object and above it (canvas groups, rectangle masks). The point is already
  // known to lie inside the rectangle.
  virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

  // The rectangle the mesh is built in (the object's local rectangle).
  Rect GetPixelAdjustedRect() const;
  // Makes the rectangle the graphic's natural size, where it has one.
  virtual void SetNativeSize() {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformParentChanged() override;

 protected:
  // Builds the mesh; the default is the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& mesh);
  // Hands the texture and the like to the renderer.
  virtual void UpdateMaterial();

 private:
  struct Fade {
    Color from, to;
    float elapsed = 0, duration = 0;
    bool ignoreTimeScale = false, useAlpha = true, useRGB = true, running = false;
  };
  void ApplyFade(float t);
  // The mesh modifiers on the object, in component order; looked up again only when the
  // object's components changed.
  const std::vector<std::pair<IMeshModifier*, Component*>>& Modifiers();
  friend class UISystem;

  Color color_ = Color::White();
  bool raycastTarget_ = true;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  bool queued_ = false;  // in the UI system's rebuild list
  std::vector<std::pair<IMeshModifier*, Component*>> modifiers_;
  std::vector<uint64_t> modifiersFoundIn_;  // instance ids of the components then
  Handle<CanvasRenderer> renderer_;
  Fade fade_;
};

}  // namespace engine
