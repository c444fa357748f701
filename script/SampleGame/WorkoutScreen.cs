// What the player sees of the workout, on the host's root canvas: a backdrop, the round's
// clock and score, the target (the punch asked for, tilted in perspective, with a ring that
// closes on its beat), the combo, a word for each hit or miss, the countdown, a veil while the
// workout is held and the results at its end. It follows the workout's events and clock; it
// holds no rule of its own.
using System.Globalization;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public sealed class WorkoutScreen {
    const string RootName = "WorkoutScreen";
    static readonly CultureInfo Numbers = CultureInfo.InvariantCulture;
    static readonly Color Ink = Hud.Rgb(0xF4F1FF);
    static readonly Color Dim = Hud.Rgb(0xA9A4C7);
    static readonly Color Gold = Hud.Rgb(0xFFD166);

    readonly Workout _workout;
    readonly ExtraContent _extra;
    RectTransform _root;
    Text _clock, _score, _phaseLine, _countdown;
    CanvasGroupNew _countdownGroup;
    RectTransform _target, _ring;
    Image _targetFace;
    GradientUI2 _faceGradient;
    Text _targetName, _nextName;
    CanvasGroupNew _targetGroup;
    RectTransform _comboBox;
    Text _combo;
    CanvasGroupNew _comboGroup;
    RectTransform _wordBox;
    Text _word;
    CanvasGroupNew _wordGroup;
    CanvasGroupNew _veilGroup;
    Text _veilReason;
    CanvasGroupNew _resultsGroup;
    Text _figures, _plan;
    Text _lastPunch, _extraLine;
    int _shownSecond = -1;
    int _shownCount = -1;

    public WorkoutScreen(Workout workout, ExtraContent extra) {
      _workout = workout;
      _extra = extra;
    }

    public bool Built { get { return _root != null; } }

    // Builds the screen on the root canvas; false when the scene has none.
    public bool Build() {
      GameObject canvas = GameObject.Find("ObjectPool");
      if (canvas == null) {
        Debug.Log("HotFixDomain: no root canvas, the workout runs without a screen");
        return false;
      }
      _root = Hud.Cover(RootName, canvas.transform);
      HotFixMgr.UIRootTrans = _root;
      Hud.Gradient(Hud.Fill(Hud.Cover("Backdrop", _root), Color.White), Hud.Run.LeftToRight, 0x10142E, 0x2B1B5A, 0x3D1E6D);

      Hud.Label(Hud.Box("Title", _root, 0f, 1f, new Vector2(330, -70), new Vector2(560, 80)), "BOXING WORKOUT", 40, Dim, TextAnchor.MiddleLeft, 8f);
      _clock = Hud.Label(Hud.Box("Clock", _root, 0.5f, 1f, new Vector2(0, -80), new Vector2(400, 110)), "", 84, Ink, TextAnchor.MiddleCenter, 4f);
      _score = Hud.Label(Hud.Box("Score", _root, 1f, 1f, new Vector2(-300, -80), new Vector2(520, 110)), "", 64, Gold, TextAnchor.MiddleRight, 3f);
      _phaseLine = Hud.Label(Hud.Box("Phase", _root, 0.5f, 1f, new Vector2(0, -160), new Vector2(1100, 50)), "", 34, Dim, TextAnchor.MiddleCenter, 6f);

      // The target: its ring behind it, its face tilted towards the player's fist.
      _target = Hud.Box("Target", _root, 0.5f, 0.5f, new Vector2(0, -10), new Vector2(560, 560));
      _ring = Hud.Box("Ring", _target, 0.5f, 0.5f, Vector2.Zero, new Vector2(520, 520));
      Hud.Fill(_ring, Hud.Rgb(0xFFFFFF, 0.22f));
      RectTransform face = Hud.Box("Face", _target, 0.5f, 0.5f, Vector2.Zero, new Vector2(440, 440));
      _targetFace = Hud.Fill(face, Color.White);
      Hud.Tilt(_targetFace, 18f);
      _faceGradient = Hud.Gradient(_targetFace, Hud.Run.LeftToRight, KindColours(PunchKind.Jab));
      _targetName = Hud.Label(Hud.Box("Punch", face, 0.5f, 0.5f, new Vector2(0, 10), new Vector2(440, 160)), "", 76, Ink, TextAnchor.MiddleCenter, 6f);
      Hud.Perspective(_targetName);
      _nextName = Hud.Label(Hud.Box("Next", _target, 0.5f, 0f, new Vector2(0, -40), new Vector2(560, 60)), "", 32, Dim, TextAnchor.MiddleCenter, 5f);
      _targetGroup = Hud.Group(_target, 0f);

      // The combo, left of the target, and the word for the last hit, above it.
      _comboBox = Hud.Box("Combo", _root, 0f, 0.5f, new Vector2(260, 40), new Vector2(380, 260));
      Hud.Gradient(Hud.Fill(_comboBox, Color.White), Hud.Run.BottomToTop, 0xFF4D6D, 0xFF9F43);
      Hud.Label(Hud.Box("ComboLabel", _comboBox, 0.5f, 1f, new Vector2(0, -48), new Vector2(380, 60)), "COMBO", 36, Ink, TextAnchor.MiddleCenter, 12f);
      _combo = Hud.Label(Hud.Box("ComboCount", _comboBox, 0.5f, 0.5f, new Vector2(0, -30), new Vector2(380, 150)), "", 120, Ink, TextAnchor.MiddleCenter, 4f);
      _comboGroup = Hud.Group(_comboBox, 0f);
      _wordBox = Hud.Box("Word", _root, 1f, 0.5f, new Vector2(-300, 40), new Vector2(520, 160));
      _word = Hud.Label(_wordBox, "", 96, Gold, TextAnchor.MiddleCenter, 6f);
      _wordGroup = Hud.Group(_wordBox, 0f);

      RectTransform countdown = Hud.Box("Countdown", _root, 0.5f, 0.5f, new Vector2(0, 0), new Vector2(800, 400));
      _countdown = Hud.Label(countdown, "", 260, Ink, TextAnchor.MiddleCenter, 10f);
      _countdownGroup = Hud.Group(countdown, 1f);

      // The band's last punch and the extra content, along the bottom.
      _lastPunch = Hud.Label(Hud.Box("LastPunch", _root, 0f, 0f, new Vector2(420, 60), new Vector2(760, 60)), "", 32, Dim, TextAnchor.MiddleLeft, 2f);
      _extraLine = Hud.Label(Hud.Box("Extra", _root, 1f, 0f, new Vector2(-420, 60), new Vector2(760, 60)), "", 28, Dim, TextAnchor.MiddleRight, 2f);

      // The veil while the workout is held.
      RectTransform veil = Hud.Cover("Veil", _root);
      Hud.Fill(veil, Hud.Rgb(0x05060F, 0.78f));
      Hud.Label(Hud.Box("Held", veil, 0.5f, 0.5f, new Vector2(0, 60), new Vector2(1200, 160)), "PAUSED", 130, Ink, TextAnchor.MiddleCenter, 16f);
      _veilReason = Hud.Label(Hud.Box("Why", veil, 0.5f, 0.5f, new Vector2(0, -70), new Vector2(1400, 80)), "", 40, Dim, TextAnchor.MiddleCenter, 3f);
      _veilGroup = Hud.Group(veil, 0f);

      // The results.
      RectTransform results = Hud.Box("Results", _root, 0.5f, 0.5f, new Vector2(0, -20), new Vector2(1100, 700));
      Hud.Gradient(Hud.Fill(results, Color.White), Hud.Run.LeftToRight, 0x2E2A6B, 0x171436);
      Hud.Label(Hud.Box("Done", results, 0.5f, 1f, new Vector2(0, -90), new Vector2(1000, 110)), "WORKOUT COMPLETE", 64, Gold, TextAnchor.MiddleCenter, 10f);
      _figures = Hud.Label(Hud.Box("Figures", results, 0.5f, 0.5f, new Vector2(0, -10), new Vector2(900, 360)), "", 40, Ink, TextAnchor.MiddleCenter);
      _plan = Hud.Label(Hud.Box("Plan", results, 0.5f, 0f, new Vector2(0, 80), new Vector2(1000, 110)), "", 30, Dim, TextAnchor.MiddleCenter);
      _resultsGroup = Hud.Group(results, 0f);

      _workout.PhaseChanged += OnPhase;
      _workout.TargetShown += OnTarget;
      _workout.TargetGone += target => Hud.Fade(_targetGroup, 1f, 0f, 0.15f);
      _workout.Scored += OnScored;
      _workout.PauseChanged += OnHeld;
      _extra.Changed += ShowExtra;
      OnPhase(_workout.Phase);
      ShowExtra();
      return true;
    }

    // Once a frame: the clock and the countdown follow the workout's time.
    public void Update() {
      if (!Built) return;
      switch (_workout.Phase) {
        case WorkoutPhase.Countdown: {
          int count = (int)System.Math.Ceiling(_workout.CountdownLeft);
          if (count != _shownCount && count > 0) {
            _shownCount = count;
            _countdown.text = count.ToString(Numbers);
            Hud.Pop(_countdown.transform, 1.6f, 0.4f);
          }
          break;
        }
        case WorkoutPhase.Round:
          ShowClock(_workout.RoundLeft);
          break;
      }
    }

    public void ShowPunch(Punch punch) {
      if (!Built) return;
      _lastPunch.text = "band: " + PunchDetector.Name(punch.Kind) + ", " + punch.Power.ToString("F0", Numbers) + " m/s²";
    }

    void ShowClock(float left) {
      int second = (int)System.Math.Ceiling(left);
      if (second == _shownSecond) return;
      _shownSecond = second;
      _clock.text = (second / 60).ToString(Numbers) + ":" + (second % 60).ToString("00", Numbers);
    }

    void OnPhase(WorkoutPhase phase) {
      _countdown.text = "";
      switch (phase) {
        case WorkoutPhase.Loading:
        case WorkoutPhase.WarmUp:
          _phaseLine.text = "WARM-UP";
          ShowClock(Workout.RoundSeconds);
          ShowScore(false);
          break;
        case WorkoutPhase.Countdown:
          _phaseLine.text = "GET READY";
          _shownCount = -1;
          break;
        case WorkoutPhase.Round:
          _phaseLine.text = "JAB · HOOK · UPPERCUT";
          _countdown.text = "GO!";
          Hud.Pop(_countdown.transform, 1.8f, 0.5f);
          Hud.Fade(_countdownGroup, 1f, 0f, 0.9f);
          break;
        case WorkoutPhase.Results:
          _phaseLine.text = "";
          ShowClock(0f);
          _figures.text = "punches " + _workout.Punches + "\nscore " + _workout.Score + "\nperfect " + _workout.Perfect + " · good " + _workout.Good +
                          " · missed " + _workout.Misses + "\nbest combo " + _workout.MaxCombo + " · hit rate " +
                          (_workout.HitRate * 100f).ToString("F0", Numbers) + "%";
          ShowExtra();
          Hud.Fade(_comboGroup, _comboGroup.Alpha, 0f, 0.3f);
          Hud.Fade(_resultsGroup, 0f, 1f, 0.6f);
          Hud.Pop(_resultsGroup.transform, 0.85f, 0.6f);
          break;
      }
    }

    void OnTarget(Target target) {
      _targetName.text = PunchDetector.Name(target.Kind).ToUpperInvariant();
      _nextName.text = "then " + PunchDetector.Name(Workout.After(target.Kind));
      Hud.Recolour(_faceGradient, KindColours(target.Kind));
      Hud.Fade(_targetGroup, 0f, 1f, 0.15f);
      Hud.Pop(_target, 0.7f, 0.25f);
      Hud.Close(_ring, 1.7f, Workout.BeatSeconds);
    }

    void OnScored(Hit hit) {
      ShowScore(true);
      switch (hit.Grade) {
        case HitGrade.Perfect: Word("PERFECT", Gold); break;
        case HitGrade.Good: Word("GOOD", Ink); break;
        default: Word("MISS", Hud.Rgb(0xFF6B81)); break;
      }
      if (hit.Combo >= 2) {
        _combo.text = "x" + hit.Combo;
        if (_comboGroup.Alpha < 1f) Hud.Fade(_comboGroup, 0f, 1f, 0.2f);
        Hud.Pop(_combo.transform, 1.5f, 0.3f);
      } else if (_comboGroup.Alpha > 0f) {
        Hud.Fade(_comboGroup, 1f, 0f, 0.4f);
      }
    }

    void OnHeld(bool held) {
      PauseReason why = _workout.PausedFor;
      _veilReason.text = (why & PauseReason.Call) != 0 ? "a call came in: the workout waits for you"
                         : (why & PauseReason.BackButton) != 0 ? "punch to go on · back again to end the workout"
                                                                 : "the workout waits for you";
      Hud.Fade(_veilGroup, held ? 0f : 1f, held ? 1f : 0f, 0.25f);
    }

    void Word(string text, Color colour) {
      _word.text = text;
      _word.color = Ink;
      Hud.Tint(_word, colour, 0.2f);
      _wordGroup.Alpha = 1f;
      Hud.Pop(_wordBox, 1.5f, 0.3f);
      Hud.Fade(_wordGroup, 1f, 0f, 0.9f);
    }

    void ShowScore(bool pop) {
      _score.text = _workout.Score.ToString("N0", Numbers);
      if (pop) Hud.Pop(_score.transform, 1.25f, 0.25f);
    }

    void ShowExtra() {
      if (!Built) return;
      switch (_extra.Now) {
        case ExtraContent.State.Loading: _extraLine.text = "next workout's plan: " + (_extra.Progress * 100f).ToString("F0", Numbers) + "%"; break;
        case ExtraContent.State.Ready: _extraLine.text = "next workout's plan is ready"; break;
        case ExtraContent.State.Failed: _extraLine.text = "next workout's plan: not available"; break;
        default: _extraLine.text = ""; break;
      }
      _plan.text = _extra.Now == ExtraContent.State.Ready ? _extra.Plan : "";
    }

    // Each punch's face: light on the left, deep on the right.
    static int[] KindColours(PunchKind kind) {
      switch (kind) {
        case PunchKind.Jab: return new[] { 0x8FDCFF, 0x2F6BFF };
        case PunchKind.Hook: return new[] { 0xFFD08A, 0xFF5E3A };
        default: return new[] { 0x9CFFC9, 0x12A86B };
      }
    }
  }
}
