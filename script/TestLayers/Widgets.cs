// A layer that builds a small interface from Start (a canvas with a button and a toggle),
// listens to their events and logs what reaches it ("rec: ..."); the button's first listener
// throws. Commands:
//   "tweens"  starts the facade's animations (durations off the 1/8 s frame grid, so each ends
//             in a known frame) (an anchored move, a free value, a vector, a
//             sequence of two moves, and a scale of an object the host then destroys), each
//             logging its values or completion;
//   "bad"     calls members with bad arguments, one line a case: "rec: bad CASE: TYPE: MESSAGE"
//             (or "rec: bad CASE: none");
//   "lock"    makes the button not interactable;
//   "values"  fires the value events of a slider, a scroll view and an input field;
//   "assets"  makes a texture and a sprite, draws them, logs what reads back, drops them;
//   "collect" runs the collector and its finalizers;
//   "components" sets the letter spacing, the perspective effect and the canvas-group cascade
//             (with a fade), logging what reads back;
//   "video PATH" plays the clip at PATH on a video player of its own, logging its events;
//   "video state" logs the player's state and its latest frame's size;
//   "thread"  calls a widget member from a thread of its own and logs what it met.
using System;
using System.Collections.Generic;
using System.Threading;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    int mainThread;
    Button button;
    Toggle toggle;
    Image doomedImage;
    VideoPlayer video;

    static void Rec(string line) { Debug.Log("rec: " + line); }

    string Thread() { return System.Threading.Thread.CurrentThread.ManagedThreadId == mainThread ? "main" : "other"; }

    static RectTransform Rect(string name, Transform parent, Vector2 position, Vector2 size, params Type[] components) {
      List<Type> types = new List<Type>(components);
      types.Insert(0, typeof(RectTransform));
      GameObject go = new GameObject(name, types.ToArray());
      RectTransform rt = (RectTransform)go.transform;
      if (parent != null) rt.SetParent(parent, false);
      rt.sizeDelta = size;
      rt.anchoredPosition = position;
      return rt;
    }

    public void Start() {
      mainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
      RectTransform canvas = Rect("WidgetsCanvas", null, Vector2.Zero, Vector2.Zero, typeof(Canvas), typeof(GraphicRaycaster));

      button = Rect("WidgetsButton", canvas, Vector2.Zero, new Vector2(200f, 100f), typeof(Image), typeof(Button)).GetComponent<Button>();
      button.onClick.AddListener(() => { throw new InvalidOperationException("listener failed on purpose"); });
      button.onClick.AddListener(() => Rec("click " + Thread()));
      Action removed = () => Rec("removed listener ran");
      button.onClick.AddListener(removed);
      button.onClick.RemoveListener(removed);

      toggle = Rect("WidgetsToggle", canvas, new Vector2(400f, 0f), new Vector2(100f, 100f), typeof(Image), typeof(Toggle)).GetComponent<Toggle>();
      toggle.onValueChanged.AddListener(on => Rec("toggle " + on + " " + Thread()));

      ButtonExtend2 relay = Rect("WidgetsButton2", canvas, new Vector2(-400f, 0f), new Vector2(100f, 100f), typeof(Image)).gameObject.AddComponent<ButtonExtend2>();
      relay.OnClickAC = () => Rec("click2 " + Thread());
      ButtonExtend hover = Rect("WidgetsHover", canvas, new Vector2(0f, 300f), new Vector2(100f, 100f), typeof(Image)).gameObject.AddComponent<ButtonExtend>();
      hover.AC_OnPointerEnter = () => Rec("enter");
      hover.AC_OnPointerExit = () => Rec("exit");

      SliderExtend drag = Rect("WidgetsSlider", canvas, new Vector2(-400f, -300f), new Vector2(200f, 40f), typeof(Image)).gameObject.AddComponent<SliderExtend>();
      drag.BeginDragAC = () => Rec("begin drag " + Thread());
      drag.EndDragAC = () => Rec("end drag");

      doomedImage = Rect("DoomedImage", canvas, Vector2.Zero, new Vector2(10f, 10f), typeof(Image)).GetComponent<Image>();
      Engine.Object.Destroy(doomedImage.gameObject);
      Rec("ready " + button.onClick.GetRuntimeListenerCount());
    }

    void StartTweens() {
      RectTransform panel = Rect("TweenPanel", null, Vector2.Zero, new Vector2(10f, 10f));
      Tweener move = UtilityScript.DOAnchorPos(panel, new Vector2(100f, 50f), 1f);
      UtilityScript.SetTweenEase(move, Ease.Linear).OnComplete(() => Rec("anchor complete " + Thread()));

      UtilityScript.SetTweenEase(UtilityScript.TweenTo(v => Rec("value " + v.ToString("F3")), 0f, 10f, 0.45f, () => Rec("value complete")), Ease.Linear);

      Vector3 held = new Vector3(1f, 1f, 1f);
      UtilityScript.SetTweenEase(UtilityScript.TweenTo(() => held, v => held = v, new Vector3(3f, 5f, 1f), 0.45f, () => Rec("vector " + held)), Ease.Linear);

      RectTransform seqPanel = Rect("SequencePanel", null, Vector2.Zero, new Vector2(10f, 10f));
      Sequence seq = Tween.Sequence();
      seq.Append(UtilityScript.SetTweenEase(UtilityScript.DOAnchorPosX(seqPanel, 10f, 0.2f), Ease.Linear));
      UtilityScript.SequenceAppend(seq, UtilityScript.SetTweenEase(UtilityScript.DOAnchorPosY(seqPanel, 20f, 0.2f), Ease.Linear));
      seq.OnComplete(() => Rec("sequence complete " + seqPanel.anchoredPosition.x + " " + seqPanel.anchoredPosition.y));

      RectTransform doomed = Rect("DoomedPanel", null, Vector2.Zero, new Vector2(10f, 10f));
      UtilityScript.DOScale(doomed, 2f, 1f).OnComplete(() => Rec("doomed complete"));

      RectTransform later = Rect("DelayedPanel", null, Vector2.Zero, new Vector2(10f, 10f));
      UtilityScript.DOAnchorPosY(later, 8f, 0.2f).SetDelay(0.35f).OnComplete(() => Rec("delayed complete " + later.anchoredPosition.y));
      Tweener killed = UtilityScript.DOAnchorPosX(later, 5f, 0.3f).OnComplete(() => Rec("killed complete"));
      killed.Kill();
      Rec("killed active " + killed.IsActive());

      // A completion callback that throws is logged; the next animation's still runs.
      UtilityScript.TweenTo(v => {}, 0f, 1f, 0.3f, () => { throw new InvalidOperationException("completion failed on purpose"); });
      UtilityScript.TweenTo(v => {}, 0f, 1f, 0.3f, () => Rec("after the failed completion"));
      Rec("tweens started");
    }

    // Textures and sprites the layer makes and draws; the wrappers are dropped on return.
    void Assets() {
      Texture2D made = new Texture2D(64, 32);
      made.name = "made";
      Image image = Rect("AssetImage", null, Vector2.Zero, new Vector2(10f, 10f), typeof(Image)).GetComponent<Image>();
      image.sprite = Sprite.Create(made, new Rect(0f, 0f, 32f, 16f), new Vector2(0.5f, 0f), 50f);
      Sprite back = image.sprite;
      RawImage raw = Rect("AssetRaw", null, Vector2.Zero, new Vector2(10f, 10f), typeof(RawImage)).GetComponent<RawImage>();
      raw.texture = back.texture;
      raw.uvRect = new Rect(0.25f, 0f, 0.5f, 1f);
      Rec("sprite " + back.texture.name + " " + back.texture.width + "x" + back.texture.height + " " + back.rect + " " + back.pivot + " " +
          back.pixelsPerUnit + " raw " + raw.texture.width + " " + raw.uvRect);
      image.sprite = null;
      Rec("cleared " + (image.sprite == null));
      image.sprite = back;
    }

    void Components() {
      RectTransform root = Rect("ComponentRoot", null, Vector2.Zero, new Vector2(100f, 100f), typeof(Image));
      Text text = Rect("ComponentText", root, Vector2.Zero, new Vector2(100f, 20f), typeof(Text)).GetComponent<Text>();
      text.text = "spaced";
      TextExtend spacing = text.gameObject.AddComponent<TextExtend>();
      spacing.fSpacing = 5f;
      spacing.RowWordCount = 4;
      UiPerspFx persp = root.gameObject.AddComponent<UiPerspFx>();
      persp.perspectiveScale = 0.5f;
      persp.subdivision = 4;
      persp.alwaysRefresh = false;
      CanvasGroupNew group = root.gameObject.AddComponent<CanvasGroupNew>();
      group.Alpha = 0.5f;
      Rec("components " + spacing.fSpacing + " " + spacing.RowWordCount + " " + persp.perspectiveScale + " " + persp.subdivision + " " +
          persp.alwaysRefresh + " " + group.mAlpha);
      UtilityScript.SetTweenEase(UtilityScript.DOFade(group, 0f, 0.3f), Ease.Linear).OnComplete(() => Rec("faded " + group.mAlpha));
    }

    // The value events of a slider, a scroll view and an input field, fired by setting values
    // and by Invoke.
    void Values() {
      RectTransform root = Rect("ValueRoot", null, Vector2.Zero, new Vector2(100f, 100f));
      Slider slider = Rect("ValueSlider", root, Vector2.Zero, new Vector2(100f, 10f), typeof(Slider)).GetComponent<Slider>();
      slider.onValueChanged.AddListener(v => Rec("slider " + v + " " + Thread()));
      slider.maxValue = 10f;
      slider.value = 2.5f;
      slider.SetValueWithoutNotify(4f);
      Rec("slider now " + slider.value + " of " + slider.minValue + ".." + slider.maxValue + " normalized " + slider.normalizedValue);

      ScrollRect scroll = Rect("ValueScroll", root, Vector2.Zero, new Vector2(100f, 100f), typeof(ScrollRect)).GetComponent<ScrollRect>();
      scroll.onValueChanged.AddListener(p => Rec("scroll " + p));
      scroll.onValueChanged.Invoke(new Vector2(0.25f, 0.75f));
      RectTransform content = Rect("ValueContent", scroll.transform, Vector2.Zero, new Vector2(100f, 400f));
      scroll.content = content;
      Rec("scroll content " + (scroll.content == content));

      InputField field = Rect("ValueField", root, Vector2.Zero, new Vector2(100f, 20f), typeof(InputField)).GetComponent<InputField>();
      Action<string> changed = t => Rec("field changed " + t);
      field.onValueChanged.AddListener(changed);
      field.onEndEdit.AddListener(t => Rec("field ended " + t + " " + Thread()));
      field.text = "abc";
      field.onValueChanged.RemoveListener(changed);
      field.text = "abcd";
      field.onEndEdit.Invoke(field.text);
      field.onEndEdit.RemoveAllListeners();
      field.onEndEdit.Invoke("nobody hears this");
      Rec("field listeners " + field.onEndEdit.GetRuntimeListenerCount());

      ToggleGroup group = Rect("ValueGroup", root, Vector2.Zero, new Vector2(10f, 10f), typeof(ToggleGroup)).GetComponent<ToggleGroup>();
      Toggle first = Rect("ValueFirst", root, Vector2.Zero, new Vector2(10f, 10f), typeof(Toggle)).GetComponent<Toggle>();
      Toggle second = Rect("ValueSecond", root, Vector2.Zero, new Vector2(10f, 10f), typeof(Toggle)).GetComponent<Toggle>();
      first.group = group;
      second.group = group;
      first.isOn = true;
      first.onValueChanged.AddListener(on => Rec("first " + on));
      second.isOn = true;
      Rec("group " + first.isOn + " " + second.isOn + " " + (first.group == group) + " " + group.AnyTogglesOn());
      second.group = null;
      Rec("ungrouped " + (second.group == null));
    }

    void Bad() {
      RectTransform rect = Rect("BadPanel", null, Vector2.Zero, new Vector2(10f, 10f), typeof(Image), typeof(InputField));
      Image image = rect.GetComponent<Image>();
      Text text = Rect("BadText", rect, Vector2.Zero, new Vector2(10f, 10f), typeof(Text)).GetComponent<Text>();
      UiPerspFx persp = rect.gameObject.AddComponent<UiPerspFx>();
      GradientUI2 gradient = rect.gameObject.AddComponent<GradientUI2>();
      Texture2D small = new Texture2D(16, 16);
      Tweener tween = UtilityScript.DOScale(rect, 2f, 1f);
      var cases = new List<KeyValuePair<string, Action>> {
        new KeyValuePair<string, Action>("null target", () => UtilityScript.DOAnchorPos(null, Vector2.Zero, 1f)),
        new KeyValuePair<string, Action>("null tweener", () => UtilityScript.SetTweenEase((Tweener)null, Ease.Linear)),
        new KeyValuePair<string, Action>("null setter", () => UtilityScript.TweenTo(null, 0f, 1f, 1f)),
        new KeyValuePair<string, Action>("null listener", () => button.onClick.AddListener(null)),
        new KeyValuePair<string, Action>("null sprite texture", () => Sprite.Create(null, new Rect(0f, 0f, 1f, 1f), Vector2.Zero)),
        new KeyValuePair<string, Action>("destroyed image", () => doomedImage.color = Color.Red),
        new KeyValuePair<string, Action>("destroyed tween target", () => UtilityScript.DOColor(doomedImage, Color.Red, 1f)),
        new KeyValuePair<string, Action>("gradient direction", () => gradient.GradientDir = (GradientUI2.EGradientDir)9),
        new KeyValuePair<string, Action>("image type", () => image.type = (Image.Type)7),
        new KeyValuePair<string, Action>("text alignment", () => text.alignment = (TextAnchor)42),
        new KeyValuePair<string, Action>("ease", () => UtilityScript.SetTweenEase(tween, (Ease)99)),
        new KeyValuePair<string, Action>("loops", () => tween.SetLoops(-5)),
        new KeyValuePair<string, Action>("negative duration", () => UtilityScript.DOScale(rect, 2f, -1f)),
        new KeyValuePair<string, Action>("NaN duration", () => UtilityScript.TweenTo(v => {}, 0f, 1f, float.NaN)),
        new KeyValuePair<string, Action>("infinite delay", () => tween.SetDelay(float.PositiveInfinity)),
        new KeyValuePair<string, Action>("huge texture", () => new Texture2D(100000, 100000)),
        new KeyValuePair<string, Action>("empty texture", () => new Texture2D(0, 4)),
        new KeyValuePair<string, Action>("sprite outside its texture", () => Sprite.Create(small, new Rect(8f, 8f, 16f, 16f), Vector2.Zero)),
        new KeyValuePair<string, Action>("huge subdivision", () => persp.subdivision = 1 << 20),
        new KeyValuePair<string, Action>("negative character limit", () => rect.GetComponent<InputField>().characterLimit = -1),
        new KeyValuePair<string, Action>("null colour array", () => gradient.ColorArray = null),
        new KeyValuePair<string, Action>("huge colour array", () => gradient.ColorArray = new Color32[1 << 20]),
        new KeyValuePair<string, Action>("text with a NUL", () => { text.text = "a\0b"; if (text.text != "a\0b") throw new Exception("the NUL was lost"); }),
      };
      foreach (var c in cases) {
        try {
          c.Value();
          Rec("bad " + c.Key + ": none");
        } catch (Exception e) {
          Rec("bad " + c.Key + ": " + e.GetType().FullName + ": " + e.Message.Replace('\n', ' '));
        }
      }
    }

    public void HandleCMD(string cmd) {
      if (cmd == "tweens") StartTweens();
      if (cmd == "bad") Bad();
      if (cmd.StartsWith("video ") && cmd != "video state") {
        video = new GameObject("WidgetsVideo").AddComponent<VideoPlayer>();
        // The length is known from the media's metadata on.
        video.AddListener(e => Rec("video " + e + " " + Thread() + (e == VideoEvent.MetaDataReady ? " " + video.length.ToString("F1") : "")));
        video.volume = 0.5f;
        video.Open(cmd.Substring(6), true);
        Rec("video opened " + video.url.EndsWith(".mp4") + " " + video.volume);
      }
      if (cmd == "video state") {
        Texture frame = video.texture;
        Rec("video state " + video.isPlaying + " " + (frame == null ? "no frame" : frame.width + "x" + frame.height) + " " + (video.frame > 0));
      }
      if (cmd == "assets") Assets();
      if (cmd == "values") Values();
      if (cmd == "lock") {
        button.interactable = false;
        Rec("locked " + button.interactable + " " + button.IsInteractable());
      }
      if (cmd == "components") Components();
      if (cmd == "collect") {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        Rec("collected");
      }
      if (cmd == "thread") {
        string met = "nothing";
        var other = new System.Threading.Thread(() => {
          try {
            toggle.isOn = true;
          } catch (InvalidOperationException) {
            met = "InvalidOperationException";
          }
        });
        other.Start();
        other.Join();
        Rec("thread met " + met);
      }
    }

    public void UpdateA(float deltaTime) {}
    public void UpdateB(float deltaTime) {}
    public void UpdateC(float deltaTime) {}
    public void FixUpdateA() {}
    public void FixUpdateB() {}
    public void FixUpdateC() {}
    public void OnApplicationPause(bool paused) {}
    public void OnApplicationQuit() {}
    public void Destroy() {}
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
