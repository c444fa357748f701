// The sample game's punch detector and workout rules on their own, fed with made motion and
// stepped with exact frame times: the shapes the band makes for each punch are found, shapes
// that are no punch are refused, and the workout's timing, grading, combo and pauses follow
// its rules. Run by CTest with mono; exits 1 with a line per failed check.
using System;
using System.Collections.Generic;

namespace HotFixDomain.Tests {
  static class WorkoutRulesTest {
    static int _failures;

    static void Check(bool ok, string what) {
      if (ok) return;
      ++_failures;
      Console.Error.WriteLine("FAILED: " + what);
    }

    static void Equal<T>(T expected, T actual, string what) {
      Check(EqualityComparer<T>.Default.Equals(expected, actual), what + ": expected " + expected + ", got " + actual);
    }

    // ---- motion -----------------------------------------------------------------------------

    const int Rate = 50;
    const float Gravity = 9.81f;

    // One reading: acceleration and turn, before gravity is added.
    struct Reading {
      public float Ax, Ay, Az, Gx, Gy, Gz;
    }

    // Motion at 50 readings a second: `rest` seconds still, then the movement `shape` gives
    // for t in [0, 1] over `seconds`, then a second still; a fixed seed's noise on every value.
    sealed class Motion {
      readonly List<Reading> _readings = new List<Reading>();
      readonly Random _noise = new Random(7);
      public float GravityX, GravityY, GravityZ = Gravity;

      public Motion Rest(double seconds) { return Move(seconds, t => new Reading()); }

      public Motion Move(double seconds, Func<double, Reading> shape) {
        int count = (int)Math.Round(seconds * Rate);
        for (int i = 0; i < count; ++i) {
          Reading r = shape(count == 1 ? 0 : (double)i / (count - 1));
          r.Ax += GravityX + Noise(0.15f);
          r.Ay += GravityY + Noise(0.15f);
          r.Az += GravityZ + Noise(0.15f);
          r.Gx += Noise(0.02f);
          r.Gy += Noise(0.02f);
          r.Gz += Noise(0.02f);
          _readings.Add(r);
        }
        return this;
      }

      public Motion Add(Reading reading) {
        _readings.Add(reading);
        return this;
      }

      float Noise(float sigma) { return (float)((_noise.NextDouble() * 2 - 1) * sigma * 1.7); }

      public List<Punch> Feed(PunchDetector detector) {
        var punches = new List<Punch>();
        for (int i = 0; i < _readings.Count; ++i) {
          Reading r = _readings[i];
          Punch punch;
          if (detector.Feed(i * (1000 / Rate), r.Ax, r.Ay, r.Az, r.Gx, r.Gy, r.Gz, out punch)) punches.Add(punch);
        }
        return punches;
      }
    }

    static float Out(double t, float peak) { return (float)(peak * Math.Sin(2 * Math.PI * t)); }
    static float Bump(double t, float peak) { return (float)(peak * Math.Sin(Math.PI * t)); }

    static Reading Jab(double t) { return new Reading { Ax = Out(t, 38), Gy = Bump(t, 1.5f) }; }
    static Reading Hook(double t) { return new Reading { Ay = Out(t, 30), Ax = Bump(t, 12), Gz = Out(t, 9) }; }
    static Reading Uppercut(double t) { return new Reading { Az = Out(t, 34), Ax = Bump(t, 8), Gx = Out(t, 7.5f) }; }

    struct MotionCase {
      public string Name;
      public Func<Motion, Motion> Make;
      public PunchKind[] Expected;
      public int Refused;
      public bool OnItsSide;  // gravity along the band's x from the start
    }

    static void DetectorFindsPunchesAndRefusesOtherMotion() {
      var jab = new[] { PunchKind.Jab };
      var none = new PunchKind[0];
      MotionCase[] cases = {
        new MotionCase { Name = "jab", Make = m => m.Move(0.4, Jab), Expected = jab },
        new MotionCase { Name = "hook", Make = m => m.Move(0.4, Hook), Expected = new[] { PunchKind.Hook } },
        new MotionCase { Name = "uppercut", Make = m => m.Move(0.4, Uppercut), Expected = new[] { PunchKind.Uppercut } },
        new MotionCase { Name = "a quick jab", Make = m => m.Move(0.2, Jab), Expected = jab },
        new MotionCase { Name = "the three in turn", Make = m => m.Move(0.4, Jab).Rest(0.6).Move(0.4, Hook).Rest(0.6).Move(0.4, Uppercut),
                         Expected = new[] { PunchKind.Jab, PunchKind.Hook, PunchKind.Uppercut } },
        new MotionCase { Name = "two jabs a quarter second apart", Make = m => m.Move(0.4, Jab).Rest(0.25).Move(0.4, Jab),
                         Expected = new[] { PunchKind.Jab, PunchKind.Jab } },
        new MotionCase { Name = "a hook on a band worn on its side", OnItsSide = true, Make = m => m.Move(0.4, Hook), Expected = new[] { PunchKind.Hook } },
        new MotionCase { Name = "a slow jab below the threshold", Make = m => m.Move(0.4, t => new Reading { Ax = Out(t, 8) }), Expected = none },
        new MotionCase { Name = "a push out that never comes back", Make = m => m.Move(0.3, t => new Reading { Ax = Bump(t, 38) }),
                         Expected = none, Refused = 1 },
        new MotionCase { Name = "a pull back first", Make = m => m.Move(0.4, t => new Reading { Ax = Out(t, -38) }), Expected = none, Refused = 1 },
        new MotionCase { Name = "a jab with a hook's turn", Make = m => m.Move(0.4, t => { Reading r = Jab(t); r.Gz = Out(t, 9); return r; }),
                         Expected = none, Refused = 1 },
        new MotionCase { Name = "a hook without the turn", Make = m => m.Move(0.4, t => { Reading r = Hook(t); r.Gz = 0; return r; }),
                         Expected = none, Refused = 1 },
        new MotionCase { Name = "an uppercut without the turn", Make = m => m.Move(0.4, t => { Reading r = Uppercut(t); r.Gx = 0; return r; }),
                         Expected = none, Refused = 1 },
        // The band turned onto its side: the lasting change is refused, gravity is then taken
        // anew, so the jab that follows is found.
        new MotionCase { Name = "a band turned, then a jab", Make = m => { m.GravityY = Gravity; m.GravityZ = 0; return m.Rest(1.5).Move(0.4, Jab); },
                         Expected = jab, Refused = 1 },
        new MotionCase { Name = "readings that are no numbers", Make = m => m.Add(new Reading { Ax = float.NaN, Ay = float.PositiveInfinity, Az = Gravity })
                                                                      .Move(0.4, Jab),
                         Expected = jab },
      };
      foreach (MotionCase c in cases) {
        var detector = new PunchDetector();
        var motion = new Motion();
        if (c.OnItsSide) {
          motion.GravityX = Gravity;
          motion.GravityZ = 0;
        }
        var punches = c.Make(motion.Rest(0.5)).Rest(1).Feed(detector);
        var kinds = new List<PunchKind>();
        foreach (Punch p in punches) kinds.Add(p.Kind);
        Equal(string.Join(",", c.Expected), string.Join(",", kinds), c.Name + ": punches");
        Equal(c.Refused, detector.Refused, c.Name + ": refused captures");
        foreach (Punch p in punches) Check(p.Power > PunchDetector.StartThreshold && p.Power < 60, c.Name + ": power " + p.Power);
      }
    }

    static void PunchPowerIsThePeakBeyondGravity() {
      var detector = new PunchDetector();
      var punches = new Motion().Rest(0.5).Move(0.4, t => new Reading { Ax = Out(t, 20) }).Rest(1).Feed(detector);
      Equal(1, punches.Count, "one soft jab");
      if (punches.Count == 1) Check(Math.Abs(punches[0].Power - 20) < 1.5f, "a soft jab's power is about 20: " + punches[0].Power);
    }

    // ---- the workout ------------------------------------------------------------------------

    const float Frame = 1f / 60;

    // Steps the workout `seconds` of 60 frames a second.
    static void Run(Workout workout, float seconds) {
      int frames = (int)Math.Round(seconds / Frame);
      for (int i = 0; i < frames; ++i) workout.Update(Frame);
    }

    static Punch Thrown(PunchKind kind, float power = 30) { return new Punch { Kind = kind, Power = power }; }

    // A workout in its round, with the first target showing for `intoTarget` seconds.
    static Workout InRound(List<Hit> hits, float intoTarget = Workout.BeatSeconds) {
      var workout = new Workout();
      workout.Scored += hit => hits.Add(hit);
      workout.BeginWarmUp(false);
      Run(workout, Workout.CountdownSeconds + Frame);
      Run(workout, Workout.TargetGapSeconds + intoTarget);
      return workout;
    }

    static void PhasesFollowTheClockAndTheClip() {
      var phases = new List<WorkoutPhase>();
      var workout = new Workout();
      workout.PhaseChanged += phase => phases.Add(phase);
      workout.Punch(Thrown(PunchKind.Jab));
      workout.BeginWarmUp(true);
      Run(workout, 5);
      Equal(WorkoutPhase.WarmUp, workout.Phase, "the warm-up lasts while the clip plays");
      workout.WarmUpFinished();
      Run(workout, Workout.CountdownSeconds - 0.1f);
      Equal(WorkoutPhase.Countdown, workout.Phase, "just before the countdown's end");
      workout.Punch(Thrown(PunchKind.Jab));
      Equal(0, workout.Punches, "punches before the round do not count");
      Run(workout, 0.2f);
      Equal(WorkoutPhase.Round, workout.Phase, "the round follows the countdown");
      Run(workout, Workout.RoundSeconds + 0.1f);
      Equal(WorkoutPhase.Results, workout.Phase, "the round ends on time");
      Run(workout, Workout.ResultsSeconds + 0.1f);
      Equal("WarmUp,Countdown,Round,Results,Done", string.Join(",", phases), "phases");
      Equal(Workout.RoundSeconds / (Workout.TargetGapSeconds + Workout.TargetSeconds), workout.Misses, 1f, "every target of an idle round is missed");

      var stuck = new Workout();
      stuck.BeginWarmUp(true);
      Run(stuck, Workout.WarmUpLimitSeconds + 0.1f);
      Equal(WorkoutPhase.Countdown, stuck.Phase, "a clip that never finishes ends the warm-up at its limit");
    }

    static void Equal(float expected, float actual, float within, string what) {
      Check(Math.Abs(expected - actual) <= within, what + ": expected " + expected + ", got " + actual);
    }

    struct GradeCase {
      public string Name;
      public float IntoTarget;
      public PunchKind Thrown;
      public HitGrade Grade;
      public int Points;
    }

    static void HitsAreGradedByTheirTimeAndKind() {
      GradeCase[] cases = {
        new GradeCase { Name = "on the beat", IntoTarget = Workout.BeatSeconds, Thrown = PunchKind.Jab, Grade = HitGrade.Perfect, Points = 150 },
        new GradeCase { Name = "a little early", IntoTarget = Workout.BeatSeconds - 0.4f, Thrown = PunchKind.Jab, Grade = HitGrade.Perfect, Points = 150 },
        new GradeCase { Name = "early", IntoTarget = 0.3f, Thrown = PunchKind.Jab, Grade = HitGrade.Good, Points = 100 },
        new GradeCase { Name = "late but in time", IntoTarget = Workout.TargetSeconds - 0.2f, Thrown = PunchKind.Jab, Grade = HitGrade.Good, Points = 100 },
        new GradeCase { Name = "the wrong punch", IntoTarget = Workout.BeatSeconds, Thrown = PunchKind.Hook, Grade = HitGrade.WrongPunch, Points = 0 },
      };
      foreach (GradeCase c in cases) {
        var hits = new List<Hit>();
        Workout workout = InRound(hits, c.IntoTarget);
        Check(workout.TargetShowing && workout.CurrentTarget.Kind == PunchKind.Jab, c.Name + ": the first target asks for a jab");
        workout.Punch(Thrown(c.Thrown));
        Equal(1, hits.Count, c.Name + ": one result");
        if (hits.Count != 1) continue;
        Equal(c.Grade, hits[0].Grade, c.Name + ": grade");
        Equal(c.Points, hits[0].Points, c.Name + ": points");
        Equal(c.Points, workout.Score, c.Name + ": score");
        Equal(1, workout.Punches, c.Name + ": punches");
        Equal(c.Grade == HitGrade.WrongPunch ? 1 : 0, workout.Misses, c.Name + ": misses");
        Equal(c.Grade != HitGrade.WrongPunch, !workout.TargetShowing, c.Name + ": a hit takes the target, a wrong punch leaves it");
      }

      var late = new List<Hit>();
      Workout slow = InRound(late, Workout.TargetSeconds + 3 * Frame);
      Equal(1, late.Count, "no punch: one result");
      if (late.Count == 1) Equal(HitGrade.TooLate, late[0].Grade, "a target left alone is missed");
      slow.Punch(Thrown(PunchKind.Jab));
      Equal(1, late.Count, "a punch with no target showing scores nothing");
      Equal(1, slow.Punches, "but it counts as thrown");
    }

    static void CombosRaiseThePointsUpToTheirCapAndAMissEndsThem() {
      var hits = new List<Hit>();
      Workout workout = InRound(hits);
      var combination = new[] { PunchKind.Jab, PunchKind.Hook, PunchKind.Uppercut };
      int expectedScore = 0;
      for (int i = 0; i < Workout.ComboCap + 3; ++i) {
        PunchKind kind = combination[i % 3];
        Equal(kind, workout.CurrentTarget.Kind, "target " + (i + 1) + " follows the combination");
        workout.Punch(Thrown(kind, 20 + i));
        expectedScore += Workout.BasePoints(kind) * 3 / 2 * (10 + Math.Min(i, Workout.ComboCap)) / 10;
        Run(workout, Workout.TargetGapSeconds + Workout.BeatSeconds);
      }
      Equal(expectedScore, workout.Score, "perfect hits in a row, the combo capped");
      Equal(Workout.ComboCap + 3, workout.MaxCombo, "best combo");
      Equal(20f + Workout.ComboCap + 2, workout.MaxPower, "hardest punch");
      workout.Punch(Thrown(PunchKind.Uppercut));
      Equal(0, workout.Combo, "a miss ends the combo");
      Equal(Workout.ComboCap + 3, workout.MaxCombo, "the best combo stays");
      Equal(1f * (Workout.ComboCap + 3) / (Workout.ComboCap + 4), workout.HitRate, 1e-6f, "hit rate");
    }

    static void PauseReasonsStackAndHoldTheClock() {
      var changes = new List<bool>();
      var hits = new List<Hit>();
      Workout workout = InRound(hits, 0.5f);
      workout.PauseChanged += paused => changes.Add(paused);
      float left = workout.RoundLeft;
      workout.Pause(PauseReason.Call);
      workout.Pause(PauseReason.BackButton);
      Run(workout, 10);
      workout.Punch(Thrown(PunchKind.Jab));
      workout.Resume(PauseReason.Call);
      Check(workout.Paused, "held while one reason stays");
      Run(workout, 1);
      Equal(left, workout.RoundLeft, "no time passes while held");
      Equal(0, hits.Count + workout.Punches, "no punch counts while held");
      workout.Resume(PauseReason.BackButton);
      workout.Resume(PauseReason.BackButton);
      Equal("True,False", string.Join(",", changes), "one change each way");
      workout.Punch(Thrown(PunchKind.Jab));
      Equal(1, workout.Hits, "the workout goes on where it was");
      workout.Update(float.NaN);
      workout.Update(-1);
      Equal(left, workout.RoundLeft, "frame times that are no time are ignored");

      workout.Pause(PauseReason.BackButton);
      workout.Pause(PauseReason.Call);
      workout.Punch(Thrown(PunchKind.Hook));
      Check(workout.Paused, "a punch does not lift a call's hold");
      workout.Resume(PauseReason.Call);
      int hitsBefore = workout.Hits, punchesBefore = workout.Punches;
      workout.Punch(Thrown(PunchKind.Hook));
      Check(!workout.Paused, "a punch lifts the back button's hold");
      Equal(punchesBefore, workout.Punches, "the punch that lifts the hold counts for nothing");
      Equal(hitsBefore, workout.Hits, "nor scores");

      workout.Pause(PauseReason.BackButton);
      workout.Stop();
      Equal(WorkoutPhase.Results, workout.Phase, "leaving ends the round");
      Check(!workout.Paused, "and lifts the hold, so the results show");
      Run(workout, Workout.ResultsSeconds + 0.1f);
      Equal(WorkoutPhase.Done, workout.Phase, "the results end");
    }

    static int Main() {
      DetectorFindsPunchesAndRefusesOtherMotion();
      PunchPowerIsThePeakBeyondGravity();
      PhasesFollowTheClockAndTheClip();
      HitsAreGradedByTheirTimeAndKind();
      CombosRaiseThePointsUpToTheirCapAndAMissEndsThem();
      PauseReasonsStackAndHoldTheClock();
      if (_failures > 0) {
        Console.Error.WriteLine(_failures + " checks failed");
        return 1;
      }
      Console.WriteLine("the punch detector and the workout rules hold");
      return 0;
    }
  }
}
