// Transforms and rectangle transforms: pose, hierarchy and rectangle placement, each read and
// written on the engine's object at once (no copy is kept here). Points and rotations that are
// not finite, a parent below the object itself and a child index out of range fail with an
// exception that says so.
using System;
using System.Collections;

namespace Engine {
  public enum Space { World = 0, Self = 1 }

  public partial class Transform : IEnumerable {
    public Vector3 position {
      get { Vector3 v; NativeGetPosition(id, out v); return v; }
      set { NativeSetPosition(id, ref value); }
    }
    public Vector3 localPosition {
      get { Vector3 v; NativeGetLocalPosition(id, out v); return v; }
      set { NativeSetLocalPosition(id, ref value); }
    }
    public Quaternion rotation {
      get { Quaternion v; NativeGetRotation(id, out v); return v; }
      set { NativeSetRotation(id, ref value); }
    }
    public Quaternion localRotation {
      get { Quaternion v; NativeGetLocalRotation(id, out v); return v; }
      set { NativeSetLocalRotation(id, ref value); }
    }
    public Vector3 eulerAngles {
      get { Vector3 v; NativeGetEulerAngles(id, out v); return v; }
      set { NativeSetEulerAngles(id, ref value); }
    }
    public Vector3 localEulerAngles {
      get { Vector3 v; NativeGetLocalEulerAngles(id, out v); return v; }
      set { NativeSetLocalEulerAngles(id, ref value); }
    }
    public Vector3 localScale {
      get { Vector3 v; NativeGetLocalScale(id, out v); return v; }
      set { NativeSetLocalScale(id, ref value); }
    }
    public Vector3 lossyScale { get { Vector3 v; NativeGetLossyScale(id, out v); return v; } }

    public Vector3 forward { get { return rotation * Vector3.Forward; } }
    public Vector3 right { get { return rotation * Vector3.Right; } }
    public Vector3 up { get { return rotation * Vector3.Up; } }

    // Moves by `translation`, along the object's own axes or the world's.
    public void Translate(Vector3 translation) { Translate(translation, Space.Self); }
    public void Translate(Vector3 translation, Space relativeTo) {
      position = position + (relativeTo == Space.Self ? rotation * translation : translation);
    }
    public void Translate(float x, float y, float z) { Translate(new Vector3(x, y, z), Space.Self); }
    // Turns by Euler angles in degrees, about the object's own axes or the world's.
    public void Rotate(Vector3 eulers) { Rotate(eulers, Space.Self); }
    public void Rotate(Vector3 eulers, Space relativeTo) {
      Quaternion turn = Quaternion.Euler(eulers);
      if (relativeTo == Space.Self) localRotation = localRotation * turn;
      else rotation = turn * rotation;
    }
    public void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(new Vector3(xAngle, yAngle, zAngle), Space.Self); }

    public Vector3 TransformPoint(Vector3 position) { Vector3 v; NativeTransformPoint(id, ref position, out v); return v; }
    public Vector3 InverseTransformPoint(Vector3 position) { Vector3 v; NativeInverseTransformPoint(id, ref position, out v); return v; }

    // Setting the parent keeps the world pose, as SetParent(parent) does.
    public Transform parent {
      get { return Wrap(NativeParent(id)); }
      set { NativeSetParent(id, RefOrZero(value), true); }
    }
    public void SetParent(Transform parent) { NativeSetParent(id, RefOrZero(parent), true); }
    public void SetParent(Transform parent, bool worldPositionStays) { NativeSetParent(id, RefOrZero(parent), worldPositionStays); }
    public Transform root { get { return Wrap(NativeRoot(id)); } }
    public bool IsChildOf(Transform parent) { return NativeIsChildOf(id, RefOrZero(parent)); }

    public int childCount { get { return NativeChildCount(id); } }
    public Transform GetChild(int index) { return Wrap(NativeGetChild(id, index)); }
    // The descendant at a path of names ("Bg/ConfirmBtn"), inactive objects included; null
    // when there is none.
    public Transform Find(string path) {
      if (path == null) throw new ArgumentNullException("path");
      return Wrap(NativeFindChild(id, path));
    }
    public int GetSiblingIndex() { return NativeGetSiblingIndex(id); }
    // Moves the object among its siblings; an index past either end moves it to that end.
    public void SetSiblingIndex(int index) { NativeSetSiblingIndex(id, index); }
    public void SetAsLastSibling() { NativeSetAsLastSibling(id); }
    public void SetAsFirstSibling() { NativeSetAsFirstSibling(id); }

    // The children, in order, as they are when the loop reaches each one.
    public IEnumerator GetEnumerator() {
      for (int i = 0; i < childCount; i++) yield return GetChild(i);
    }
  }

  public sealed partial class RectTransform {
    public enum Axis { Horizontal = 0, Vertical = 1 }
    public enum Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 }

    public Vector2 anchoredPosition {
      get { Vector2 v; NativeGetAnchoredPosition(id, out v); return v; }
      set { NativeSetAnchoredPosition(id, ref value); }
    }
    public Vector3 anchoredPosition3D {
      get { Vector3 v; NativeGetAnchoredPosition3D(id, out v); return v; }
      set { NativeSetAnchoredPosition3D(id, ref value); }
    }
    public Vector2 sizeDelta {
      get { Vector2 v; NativeGetSizeDelta(id, out v); return v; }
      set { NativeSetSizeDelta(id, ref value); }
    }
    public Vector2 anchorMin {
      get { Vector2 v; NativeGetAnchorMin(id, out v); return v; }
      set { NativeSetAnchorMin(id, ref value); }
    }
    public Vector2 anchorMax {
      get { Vector2 v; NativeGetAnchorMax(id, out v); return v; }
      set { NativeSetAnchorMax(id, ref value); }
    }
    public Vector2 pivot {
      get { Vector2 v; NativeGetPivot(id, out v); return v; }
      set { NativeSetPivot(id, ref value); }
    }
    public Vector2 offsetMin {
      get { Vector2 v; NativeGetOffsetMin(id, out v); return v; }
      set { NativeSetOffsetMin(id, ref value); }
    }
    public Vector2 offsetMax {
      get { Vector2 v; NativeGetOffsetMax(id, out v); return v; }
      set { NativeSetOffsetMax(id, ref value); }
    }
    // The rectangle in local space, the pivot at the origin.
    public Rect rect { get { Rect r; NativeGetRect(id, out r); return r; } }

    public void SetSizeWithCurrentAnchors(Axis axis, float size) { NativeSetSizeWithCurrentAnchors(id, (int)axis, size); }
    public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
      NativeSetInsetAndSizeFromParentEdge(id, (int)edge, inset, size);
    }
    // Writes the corners (lower-left, upper-left, upper-right, lower-right) into the first four
    // entries of `fourCornersArray`.
    public void GetLocalCorners(Vector3[] fourCornersArray) { Corners(false, fourCornersArray); }
    public void GetWorldCorners(Vector3[] fourCornersArray) { Corners(true, fourCornersArray); }
    public void ForceUpdateRectTransforms() { NativeForceUpdateRectTransforms(id); }

    void Corners(bool world, Vector3[] corners) {
      if (corners == null) throw new ArgumentNullException("fourCornersArray");
      if (corners.Length < 4) throw new ArgumentException("the array holds " + corners.Length + " entries; the corners need 4", "fourCornersArray");
      for (int i = 0; i < 4; i++) NativeGetCorner(id, world, i, out corners[i]);
    }
  }
}
