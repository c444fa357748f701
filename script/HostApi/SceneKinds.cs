// The component kinds the engine carries, as the game layer names them, each deriving as the
// layer expects (an Image is a MaskableGraphic is a Graphic is a Behaviour). Their members are
// added in partial classes of their own files. A reference the host hands out is wrapped as the
// kind of the object behind it (AsKind: the host names the managed class of each object's
// kind), so a component found as a Graphic that is an Image is an Image wrapper, and the same
// object always reads as the same wrapper. A new kind is a class here with its internal
// constructor, and a row of the host's kind table.
//
// Textures and sprites are not scene objects in the engine; their wrappers are references too,
// kept by the members that hand them out.
using System;
using System.Collections.Generic;
using System.Reflection;

namespace Engine {
  public partial class Object {
    // Wrapper makers by managed class name; null where the name is no wrapper class here.
    static readonly Dictionary<string, Func<long, Object>> makersByName = new Dictionary<string, Func<long, Object>>();
    static readonly Dictionary<Type, Func<long, Object>> makersByType = new Dictionary<Type, Func<long, Object>>();

    // The maker of wrappers of `type` (through its internal constructor taking the reference);
    // null for a type that is no concrete wrapper class.
    static Func<long, Object> MakerOf(Type type) {
      Func<long, Object> make;
      if (makersByType.TryGetValue(type, out make)) return make;
      ConstructorInfo ctor = null;
      if (type != null && !type.IsAbstract && typeof(Object).IsAssignableFrom(type))
        ctor = type.GetConstructor(BindingFlags.Instance | BindingFlags.NonPublic, null, new[] { typeof(long) }, null);
      if (ctor != null) make = i => (Object)ctor.Invoke(new object[] { i });
      if (type != null) makersByType[type] = make;
      return make;
    }

    // The wrapper of reference `id` (null for 0) as the kind of the object behind it, which a
    // member promised is a T. A kind without a wrapper class of its own is wrapped as T.
    internal static T AsKind<T>(long id) where T : Object {
      if (id == 0) return null;
      // The object met last in its slot: most lookups end here (Known, inlined).
      Object r = recent[(int)(id & (RecentSlots - 1))];
      T known = (object)r != null && r.id == id ? r as T : null;
      if ((object)known != null) return known;
      return FromRef(id, i => {
        string kind = NativeKindName(i);
        Func<long, Object> make;
        if (!makersByName.TryGetValue(kind, out make)) {
          make = MakerOf(typeof(Object).Assembly.GetType(kind, false));
          makersByName[kind] = make;
        }
        T made = make != null ? make(i) as T : null;
        if (made != null) return made;
        make = MakerOf(typeof(T));
        if (make == null) throw new InvalidOperationException("no wrapper of the kind " + typeof(T).FullName + " for a " + kind);
        return (T)make(i);
      });
    }

    // Wrappers of the references `ids`, each as its own kind.
    internal static T[] AsKinds<T>(long[] ids) where T : Object {
      T[] result = new T[ids.Length];
      for (int i = 0; i < ids.Length; i++) result[i] = AsKind<T>(ids[i]);
      return result;
    }
  }

  public partial class UIBehaviour : Behaviour { internal UIBehaviour(long id) : base(id) {} }
  public partial class Graphic : UIBehaviour { internal Graphic(long id) : base(id) {} }
  public partial class MaskableGraphic : Graphic { internal MaskableGraphic(long id) : base(id) {} }
  public partial class Image : MaskableGraphic { internal Image(long id) : base(id) {} }
  public partial class RawImage : MaskableGraphic { internal RawImage(long id) : base(id) {} }
  public partial class Text : MaskableGraphic { internal Text(long id) : base(id) {} }

  public partial class Selectable : UIBehaviour { internal Selectable(long id) : base(id) {} }
  public partial class Button : Selectable { internal Button(long id) : base(id) {} }
  public partial class Toggle : Selectable { internal Toggle(long id) : base(id) {} }
  public partial class Slider : Selectable { internal Slider(long id) : base(id) {} }
  public partial class InputField : Selectable { internal InputField(long id) : base(id) {} }
  public partial class Dropdown : Selectable { internal Dropdown(long id) : base(id) {} }
  public partial class ToggleGroup : UIBehaviour { internal ToggleGroup(long id) : base(id) {} }
  public partial class ScrollRect : UIBehaviour { internal ScrollRect(long id) : base(id) {} }

  public partial class Canvas : UIBehaviour { internal Canvas(long id) : base(id) {} }
  public partial class CanvasScaler : UIBehaviour { internal CanvasScaler(long id) : base(id) {} }
  public partial class GraphicRaycaster : UIBehaviour { internal GraphicRaycaster(long id) : base(id) {} }
  public partial class CanvasGroup : UIBehaviour { internal CanvasGroup(long id) : base(id) {} }
  public partial class CanvasRenderer : Component { internal CanvasRenderer(long id) : base(id) {} }
  public partial class RectMask2D : UIBehaviour { internal RectMask2D(long id) : base(id) {} }
  public partial class LayoutElement : UIBehaviour { internal LayoutElement(long id) : base(id) {} }
  public partial class ContentSizeFitter : UIBehaviour { internal ContentSizeFitter(long id) : base(id) {} }
  public partial class BaseMeshEffect : UIBehaviour { internal BaseMeshEffect(long id) : base(id) {} }
  public partial class Shadow : BaseMeshEffect { internal Shadow(long id) : base(id) {} }
  public partial class Outline : Shadow { internal Outline(long id) : base(id) {} }
  public partial class EventSystem : UIBehaviour { internal EventSystem(long id) : base(id) {} }
  public partial class EventTrigger : UIBehaviour { internal EventTrigger(long id) : base(id) {} }

  public partial class Camera : Behaviour { internal Camera(long id) : base(id) {} }
  public partial class Light : Behaviour { internal Light(long id) : base(id) {} }
  public partial class Animator : Behaviour { internal Animator(long id) : base(id) {} }
  public partial class SkinnedMeshRenderer : Behaviour { internal SkinnedMeshRenderer(long id) : base(id) {} }
  public partial class VideoPlayer : Behaviour { internal VideoPlayer(long id) : base(id) {} }

  public partial class Texture : Object { internal Texture(long id) : base(id) {} }
  public partial class Texture2D : Texture { internal Texture2D(long id) : base(id) {} }
  public partial class RenderTexture : Texture { internal RenderTexture(long id) : base(id) {} }
  public partial class Sprite : Object { internal Sprite(long id) : base(id) {} }
}

namespace Tavrel {
  public partial class ButtonExtend : global::Engine.Button { internal ButtonExtend(long id) : base(id) {} }
  public partial class ButtonExtend2 : global::Engine.Button { internal ButtonExtend2(long id) : base(id) {} }
  public partial class SliderExtend : global::Engine.Slider { internal SliderExtend(long id) : base(id) {} }
  public partial class ToggleExtend : global::Engine.Toggle { internal ToggleExtend(long id) : base(id) {} }
  public partial class InputFieldEx : global::Engine.InputField { internal InputFieldEx(long id) : base(id) {} }
  public partial class TextExtend : global::Engine.BaseMeshEffect { internal TextExtend(long id) : base(id) {} }
  public partial class CanvasGroupNew : global::Engine.UIBehaviour { internal CanvasGroupNew(long id) : base(id) {} }
  public partial class GradientUI : global::Engine.BaseMeshEffect { internal GradientUI(long id) : base(id) {} }
  public partial class GradientUI2 : global::Engine.BaseMeshEffect { internal GradientUI2(long id) : base(id) {} }
  public partial class UiPerspFx : global::Engine.BaseMeshEffect { internal UiPerspFx(long id) : base(id) {} }
  public partial class OutlineExtend : global::Engine.Outline { internal OutlineExtend(long id) : base(id) {} }
  public partial class GraphicExtend : global::Engine.MaskableGraphic { internal GraphicExtend(long id) : base(id) {} }
  public partial class UI_InterfaceExtend : global::Engine.UIBehaviour { internal UI_InterfaceExtend(long id) : base(id) {} }
  public partial class UIRoot : global::Engine.Behaviour { internal UIRoot(long id) : base(id) {} }
  public partial class CustomEFParent : global::Engine.Behaviour { internal CustomEFParent(long id) : base(id) {} }
  public partial class EFDelay : global::Engine.Behaviour { internal EFDelay(long id) : base(id) {} }
  public partial class EFRotate : global::Engine.Behaviour { internal EFRotate(long id) : base(id) {} }
}
