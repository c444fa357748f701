// The workout's story in the log, one line per event: each punch thrown, each hit or miss with
// the running "punches: N score: S", the phases, pauses and the final figures. A stepped run
// of the same recording writes the same lines every time, so runs can be compared.
using System.Globalization;
using Engine;

namespace HotFixDomain {
  public static class WorkoutLog {
    static readonly CultureInfo Numbers = CultureInfo.InvariantCulture;

    public static void Follow(Workout workout) {
      workout.PhaseChanged += phase => Phase(workout, phase);
      workout.Scored += hit => Scored(workout, hit);
      workout.PauseChanged += paused => Debug.Log("HotFixDomain: workout " + (paused ? "held (" + workout.PausedFor + ")" : "goes on"));
    }

    public static void Thrown(Punch punch) {
      Debug.Log("HotFixDomain: " + PunchDetector.Name(punch.Kind) + " at " + punch.TimeStamp + " ms, power " + punch.Power.ToString("F1", Numbers));
    }

    static void Scored(Workout workout, Hit hit) {
      string what;
      switch (hit.Grade) {
        case HitGrade.Perfect: what = "perfect " + PunchDetector.Name(hit.Thrown) + " +" + hit.Points + ", combo " + hit.Combo; break;
        case HitGrade.Good: what = "good " + PunchDetector.Name(hit.Thrown) + " +" + hit.Points + ", combo " + hit.Combo; break;
        case HitGrade.WrongPunch: what = "missed: " + PunchDetector.Name(hit.Thrown) + " for the " + PunchDetector.Name(hit.Asked); break;
        default: what = "missed: the " + PunchDetector.Name(hit.Asked) + " came too late"; break;
      }
      Debug.Log("HotFixDomain: punches: " + workout.Punches + " score: " + workout.Score + " (" + what + ")");
    }

    static void Phase(Workout workout, WorkoutPhase phase) {
      switch (phase) {
        case WorkoutPhase.WarmUp: Debug.Log("HotFixDomain: warm-up"); break;
        case WorkoutPhase.Countdown: Debug.Log("HotFixDomain: get ready"); break;
        case WorkoutPhase.Round: Debug.Log("HotFixDomain: round starts, " + Workout.RoundSeconds.ToString("F0", Numbers) + " s"); break;
        case WorkoutPhase.Results:
          Debug.Log("HotFixDomain: workout over: punches: " + workout.Punches + " score: " + workout.Score + ", perfect " + workout.Perfect +
                    ", good " + workout.Good + ", missed " + workout.Misses + ", best combo " + workout.MaxCombo + ", hardest punch " +
                    workout.MaxPower.ToString("F1", Numbers) + ", hit rate " + (workout.HitRate * 100f).ToString("F0", Numbers) + "%");
          break;
        case WorkoutPhase.Done: Debug.Log("HotFixDomain: workout done"); break;
      }
    }
  }
}
