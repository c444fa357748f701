// The workout's rules and clock: warm-up, a countdown, one timed round of targets, the results.
// A target asks for one punch; the right punch while it shows is a hit (perfect near its beat,
// when its ring has closed, good otherwise), a wrong one or none before it goes is a miss. Hits
// in a row build the combo, which raises the points of the next hits. Targets come in the
// order of the classic one-two-three combination: jab, hook, uppercut.
//
// Driven by the game's frames (Update with the scaled frame time) and by punches; it holds no
// host object, so the presenters listen to its events. Pause reasons stack: the workout runs
// again when the last one is gone. The back button's hold also ends with a punch, so a player
// with a band on each hand need not reach for the screen.
using System;

namespace HotFixDomain {
  public enum WorkoutPhase { Loading, WarmUp, Countdown, Round, Results, Done }

  public enum HitGrade { Perfect, Good, WrongPunch, TooLate }

  [Flags]
  public enum PauseReason { None = 0, Call = 1, BackButton = 2, App = 4 }

  public struct Target {
    public int Number;  // 1 for the round's first target
    public PunchKind Kind;
  }

  public struct Hit {
    public HitGrade Grade;
    public PunchKind Asked;
    public PunchKind Thrown;  // for WrongPunch, Perfect and Good
    public int Points;
    public int Combo;  // after this hit
  }

  public sealed class Workout {
    public const float CountdownSeconds = 3f;
    public const float RoundSeconds = 30f;
    // A video that never says it finished ends the warm-up after this long.
    public const float WarmUpLimitSeconds = 10f;
    public const float TargetSeconds = 2.5f;
    public const float BeatSeconds = 1.2f;
    public const float PerfectWindowSeconds = 0.45f;
    public const float TargetGapSeconds = 0.3f;
    public const float ResultsSeconds = 4f;
    public const int ComboCap = 10;

    static readonly PunchKind[] Combination = { PunchKind.Jab, PunchKind.Hook, PunchKind.Uppercut };

    WorkoutPhase _phase = WorkoutPhase.Loading;
    PauseReason _paused;
    float _phaseTime;
    bool _targetShowing;
    float _targetTime;
    Target _target;

    public event Action<WorkoutPhase> PhaseChanged;
    public event Action<Target> TargetShown;
    public event Action<Target> TargetGone;
    public event Action<Hit> Scored;
    public event Action<bool> PauseChanged;

    // The figures the workout ends with.
    public int Punches { get; private set; }
    public int Perfect { get; private set; }
    public int Good { get; private set; }
    public int Misses { get; private set; }
    public int Combo { get; private set; }
    public int MaxCombo { get; private set; }
    public int Score { get; private set; }
    public float MaxPower { get; private set; }
    public int Hits { get { return Perfect + Good; } }
    public float HitRate { get { return Hits + Misses == 0 ? 0f : (float)Hits / (Hits + Misses); } }

    public WorkoutPhase Phase { get { return _phase; } }
    public bool Paused { get { return _paused != PauseReason.None; } }
    public PauseReason PausedFor { get { return _paused; } }
    // Seconds into the current phase.
    public float PhaseTime { get { return _phaseTime; } }
    public float RoundLeft { get { return _phase == WorkoutPhase.Round ? Math.Max(0f, RoundSeconds - _phaseTime) : 0f; } }
    public float CountdownLeft { get { return _phase == WorkoutPhase.Countdown ? Math.Max(0f, CountdownSeconds - _phaseTime) : 0f; } }
    public bool TargetShowing { get { return _targetShowing; } }
    public Target CurrentTarget { get { return _target; } }
    // 0 when a target appears, 1 at its beat.
    public float TargetClosing { get { return _targetShowing ? Math.Min(1f, _targetTime / BeatSeconds) : 0f; } }

    // The punch the combination asks for after `kind`.
    public static PunchKind After(PunchKind kind) {
      int at = Array.IndexOf(Combination, kind);
      return Combination[(at + 1) % Combination.Length];
    }

    public static int BasePoints(PunchKind kind) {
      switch (kind) {
        case PunchKind.Jab: return 100;
        case PunchKind.Hook: return 150;
        default: return 200;
      }
    }

    // The loading is done: the warm-up clip plays (or, without one, the countdown starts).
    public void BeginWarmUp(bool withClip) { if (_phase == WorkoutPhase.Loading) Enter(withClip ? WorkoutPhase.WarmUp : WorkoutPhase.Countdown); }

    public void WarmUpFinished() { if (_phase == WorkoutPhase.WarmUp) Enter(WorkoutPhase.Countdown); }

    // The player leaves before the round's end: the workout ends with what it has.
    public void Stop() {
      if (_phase == WorkoutPhase.Results || _phase == WorkoutPhase.Done) return;
      _paused = PauseReason.None;
      EndRound();
    }

    public void Pause(PauseReason reason) {
      bool was = Paused;
      _paused |= reason;
      if (!was && Paused && PauseChanged != null) PauseChanged(true);
    }

    public void Resume(PauseReason reason) {
      bool was = Paused;
      _paused &= ~reason;
      if (was && !Paused && PauseChanged != null) PauseChanged(false);
    }

    public void Update(float deltaTime) {
      if (Paused || _phase == WorkoutPhase.Done || !(deltaTime > 0f)) return;
      _phaseTime += deltaTime;
      switch (_phase) {
        case WorkoutPhase.WarmUp:
          if (_phaseTime >= WarmUpLimitSeconds) Enter(WorkoutPhase.Countdown);
          break;
        case WorkoutPhase.Countdown:
          if (_phaseTime >= CountdownSeconds) Enter(WorkoutPhase.Round);
          break;
        case WorkoutPhase.Round:
          UpdateTarget(deltaTime);
          if (_phaseTime >= RoundSeconds) EndRound();
          break;
        case WorkoutPhase.Results:
          if (_phaseTime >= ResultsSeconds) Enter(WorkoutPhase.Done);
          break;
      }
    }

    // A punch, from the band or from a key. Only the round's punches count; while the back
    // button alone holds the workout, a punch lets it go on (and counts for nothing).
    public void Punch(Punch punch) {
      if (_paused == PauseReason.BackButton) {
        Resume(PauseReason.BackButton);
        return;
      }
      if (_phase != WorkoutPhase.Round || Paused) return;
      ++Punches;
      if (punch.Power > MaxPower) MaxPower = punch.Power;
      if (!_targetShowing) return;
      if (punch.Kind != _target.Kind) {
        Miss(HitGrade.WrongPunch, punch.Kind);
        return;
      }
      bool perfect = Math.Abs(_targetTime - BeatSeconds) <= PerfectWindowSeconds;
      if (perfect) ++Perfect; else ++Good;
      int points = BasePoints(punch.Kind) * (perfect ? 3 : 2) / 2 * (10 + Math.Min(Combo, ComboCap)) / 10;
      Score += points;
      ++Combo;
      if (Combo > MaxCombo) MaxCombo = Combo;
      Raise(new Hit { Grade = perfect ? HitGrade.Perfect : HitGrade.Good, Asked = _target.Kind, Thrown = punch.Kind, Points = points, Combo = Combo });
      HideTarget();
    }

    void UpdateTarget(float deltaTime) {
      _targetTime += deltaTime;
      if (_targetShowing) {
        if (_targetTime >= TargetSeconds) {
          Miss(HitGrade.TooLate, _target.Kind);
          HideTarget();
        }
      } else if (_targetTime >= TargetGapSeconds && RoundLeft > TargetGapSeconds) {
        ShowTarget();
      }
    }

    void ShowTarget() {
      int number = _target.Number + 1;
      _target = new Target { Number = number, Kind = Combination[(number - 1) % Combination.Length] };
      _targetShowing = true;
      _targetTime = 0f;
      if (TargetShown != null) TargetShown(_target);
    }

    void HideTarget() {
      _targetShowing = false;
      _targetTime = 0f;
      if (TargetGone != null) TargetGone(_target);
    }

    void Miss(HitGrade grade, PunchKind thrown) {
      ++Misses;
      Combo = 0;
      Raise(new Hit { Grade = grade, Asked = _target.Kind, Thrown = thrown, Points = 0, Combo = 0 });
    }

    void Raise(Hit hit) { if (Scored != null) Scored(hit); }

    void EndRound() {
      if (_targetShowing) HideTarget();
      Enter(WorkoutPhase.Results);
    }

    void Enter(WorkoutPhase phase) {
      _phase = phase;
      _phaseTime = 0f;
      _targetTime = 0f;
      if (PhaseChanged != null) PhaseChanged(phase);
    }
  }
}
