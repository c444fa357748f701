// The workout on the band's side, through the plugin bridge: it starts when the warm-up does,
// is paused and resumed with the game, ends with the game's figures (and the workout's log
// goes up to the log store), and once the results have shown the app closes itself. The platform's back button holds the workout; a second
// press ends it (a punch, Workout.Punch, lets it go on). A bridge that cannot reach its
// plugin (a run without one) is told in one line each time, and the game plays on. The band's
// answers need no callback of the game's: the bridge writes each to the log. So the host
// holds nothing of the game's once it has released the back button's action.
using System;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public sealed class WorkoutBridge {
    // The sample's one course.
    public const long CourseId = 1001;

    readonly Workout _workout;
    bool _started;
    bool _ended;
    bool _finished;

    public WorkoutBridge(Workout workout) {
      _workout = workout;
      workout.PhaseChanged += OnPhase;
      workout.PauseChanged += OnPause;
      HandleSDK.OnBackAction = OnBack;
    }

    void OnPhase(WorkoutPhase phase) {
      switch (phase) {
        case WorkoutPhase.WarmUp:
        case WorkoutPhase.Countdown:
          if (_started) return;
          _started = true;
          Call("start the workout", bridge => bridge.QuendaStartGame(true, CourseId, null));
          break;
        case WorkoutPhase.Results:
          End();
          break;
        case WorkoutPhase.Done:
          Finish();
          break;
      }
    }

    void End() {
      if (_ended) return;
      _ended = true;
      Workout w = _workout;
      Call("end the workout", bridge => bridge.QuendaEndGame(true, null, w.MaxCombo, w.Punches, w.Perfect, w.Good, w.Misses,
                                                              w.MaxPower, w.HitRate, CourseId));
      UploadLog();
    }

    // The log of the workout goes up to the log store (there is a log file only with the log
    // switch on); the upload runs beside the game and tells how it went in the log.
    static void UploadLog() {
      LogCollector collector = HotFixMgr.logCollector;
      if (collector == null || !AppConfig.IsLog) return;
      try {
        collector.UploadLog(LogObjectName, () => Debug.Log("HotFixDomain: the workout's log is handed to the log store"));
      } catch (InvalidOperationException e) {
        Debug.Log("HotFixDomain: the workout's log stays on the device: " + e.Message);
      }
    }

    public static readonly string LogObjectName = "logs/sample-game/workout-" + CourseId + ".txt";

    void Finish() {
      if (_finished) return;
      _finished = true;
      Call("close the app", bridge => bridge.AppFinish());
    }

    void OnPause(bool held) {
      if (!_started || _ended) return;
      if (held) Call("pause the workout", bridge => bridge.QuendaPauseGame(true, null));
      else Call("resume the workout", bridge => bridge.QuendaResumeGame(true, null));
    }

    // The back button (or Escape on a keyboard): hold the workout, end it when held already,
    // and after the results leave at once.
    public void OnBack() {
      Debug.Log("HotFixDomain: back button");
      switch (_workout.Phase) {
        case WorkoutPhase.Results:
        case WorkoutPhase.Done:
          Finish();
          break;
        default:
          if ((_workout.PausedFor & PauseReason.BackButton) != 0) _workout.Stop();
          else _workout.Pause(PauseReason.BackButton);
          break;
      }
    }

    // The game goes: the back button is the host's again.
    public void Release() { HandleSDK.OnBackAction = null; }

    static void Call(string what, Action<HandleSDK> call) {
      HandleSDK bridge = HandleSDK.Instance;
      if (bridge == null) {
        Debug.Log("HotFixDomain: no band bridge to " + what);
        return;
      }
      try {
        call(bridge);
      } catch (InvalidOperationException e) {
        Debug.Log("HotFixDomain: the band cannot " + what + " now: " + e.Message);
      }
    }
  }
}
