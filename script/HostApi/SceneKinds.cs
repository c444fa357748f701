// The component kinds the engine carries, as the game layer names them, each deriving as the
// layer expects (an Image is a MaskableGraphic is a Graphic is a Behaviour). Their members are
// added in partial classes of their own files. A reference the host hands out is wrapped as the
// kind of the object behind it (AsKind), so a component found as a Graphic that is an Image is
// an Image wrapper, and the same object always reads as the same wrapper.
//
// Textures and sprites are not scene objects in the engine; their wrappers are references too,
// kept by the members that hand them out.
using System;
using System.Collections.Generic;

namespace Engine {
  public partial class Object {
    // Wrapper makers by the engine's name of a kind.
    static readonly Dictionary<string, Func<long, Object>> makersByKind = new Dictionary<string, Func<long, Object>>();
    // Wrapper makers by C# type, for a reference whose engine kind has no C# class of its own
    // (it is then wrapped as the kind the member promised).
    static readonly Dictionary<Type, Func<long, Object>> makersByType = new Dictionary<Type, Func<long, Object>>();

    static void Kind<T>(string engineName, Func<long, Object> make) where T : Object {
      makersByKind[engineName] = make;
      makersByType[typeof(T)] = make;
    }

    static Object() {
      Kind<GameObject>("GameObject", i => new GameObject(i));
      Kind<Component>("Component", i => new Component(i));
      Kind<Behaviour>("Behaviour", i => new Behaviour(i));
      Kind<Transform>("Transform", i => new Transform(i));
      Kind<RectTransform>("RectTransform", i => new RectTransform(i));
      Kind<UIBehaviour>("UIBehaviour", i => new UIBehaviour(i));
      Kind<Graphic>("Graphic", i => new Graphic(i));
      Kind<MaskableGraphic>("MaskableGraphic", i => new MaskableGraphic(i));
      Kind<Image>("Image", i => new Image(i));
      Kind<RawImage>("RawImage", i => new RawImage(i));
      Kind<Text>("Text", i => new Text(i));
      Kind<Selectable>("Selectable", i => new Selectable(i));
      Kind<Button>("Button", i => new Button(i));
      Kind<Toggle>("Toggle", i => new Toggle(i));
      Kind<ToggleGroup>("ToggleGroup", i => new ToggleGroup(i));
      Kind<Slider>("Slider", i => new Slider(i));
      Kind<ScrollRect>("ScrollRect", i => new ScrollRect(i));
      Kind<InputField>("InputField", i => new InputField(i));
      Kind<Canvas>("Canvas", i => new Canvas(i));
      Kind<CanvasScaler>("CanvasScaler", i => new CanvasScaler(i));
      Kind<GraphicRaycaster>("GraphicRaycaster", i => new GraphicRaycaster(i));
      Kind<CanvasGroup>("CanvasGroup", i => new CanvasGroup(i));
      Kind<CanvasRenderer>("CanvasRenderer", i => new CanvasRenderer(i));
      Kind<RectMask2D>("RectMask2D", i => new RectMask2D(i));
      Kind<LayoutElement>("LayoutElement", i => new LayoutElement(i));
      Kind<ContentSizeFitter>("ContentSizeFitter", i => new ContentSizeFitter(i));
      Kind<BaseMeshEffect>("BaseMeshEffect", i => new BaseMeshEffect(i));
      Kind<Shadow>("Shadow", i => new Shadow(i));
      Kind<Outline>("Outline", i => new Outline(i));
      Kind<EventSystem>("EventSystem", i => new EventSystem(i));
      Kind<EventTrigger>("EventTrigger", i => new EventTrigger(i));
      Kind<Camera>("Camera", i => new Camera(i));
      Kind<Light>("Light", i => new Light(i));
      Kind<Animator>("Animator", i => new Animator(i));
      Kind<SkinnedMeshRenderer>("SkinnedMeshRenderer", i => new SkinnedMeshRenderer(i));
      Kind<VideoPlayer>("VideoPlayer", i => new VideoPlayer(i));
      Kind<Texture>("Texture", i => new Texture(i));
      Kind<Texture2D>("Texture2D", i => new Texture2D(i));
      Kind<RenderTexture>("RenderTexture", i => new RenderTexture(i));
      Kind<Sprite>("Sprite", i => new Sprite(i));
      Kind<global::Tavrel.ButtonExtend>("ButtonExtend", i => new global::Tavrel.ButtonExtend(i));
      Kind<global::Tavrel.ButtonExtend2>("ButtonExtend2", i => new global::Tavrel.ButtonExtend2(i));
      Kind<global::Tavrel.SliderExtend>("SliderExtend", i => new global::Tavrel.SliderExtend(i));
      Kind<global::Tavrel.ToggleExtend>("ToggleExtend", i => new global::Tavrel.ToggleExtend(i));
      Kind<global::Tavrel.InputFieldEx>("InputFieldEx", i => new global::Tavrel.InputFieldEx(i));
      Kind<global::Tavrel.TextExtend>("TextExtend", i => new global::Tavrel.TextExtend(i));
      Kind<global::Tavrel.CanvasGroupNew>("CanvasGroupNew", i => new global::Tavrel.CanvasGroupNew(i));
      Kind<global::Tavrel.GradientUI>("GradientUI", i => new global::Tavrel.GradientUI(i));
      Kind<global::Tavrel.GradientUI2>("GradientUI2", i => new global::Tavrel.GradientUI2(i));
      Kind<global::Tavrel.UiPerspFx>("UiPerspectiveFx", i => new global::Tavrel.UiPerspFx(i));
      Kind<global::Tavrel.OutlineExtend>("OutlineExtend", i => new global::Tavrel.OutlineExtend(i));
      Kind<global::Tavrel.GraphicExtend>("GraphicExtend", i => new global::Tavrel.GraphicExtend(i));
      Kind<global::Tavrel.UI_InterfaceExtend>("UI_InterfaceExtend", i => new global::Tavrel.UI_InterfaceExtend(i));
      Kind<global::Tavrel.UIRoot>("UIRoot", i => new global::Tavrel.UIRoot(i));
      Kind<global::Tavrel.CustomEFParent>("CustomEFParent", i => new global::Tavrel.CustomEFParent(i));
      Kind<global::Tavrel.EFDelay>("EFDelay", i => new global::Tavrel.EFDelay(i));
      Kind<global::Tavrel.EFRotate>("EFRotate", i => new global::Tavrel.EFRotate(i));
    }

    // The wrapper of reference `id` (null for 0) as the kind of the object behind it, which a
    // member promised is a T. An engine kind without a C# class of its own is wrapped as T.
    internal static T AsKind<T>(long id) where T : Object {
      if (id == 0) return null;
      return FromRef(id, i => {
        Func<long, Object> make;
        T made = null;
        if (makersByKind.TryGetValue(NativeKindName(i), out make)) made = make(i) as T;
        if (made == null && makersByType.TryGetValue(typeof(T), out make)) made = make(i) as T;
        if (made == null) throw new InvalidOperationException("no wrapper for the kind " + typeof(T).Name);
        return made;
      });
    }

    // An array of wrappers of the references `ids`, each as its own kind.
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
