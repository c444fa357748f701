// The sample game layer's entry type, with the twelve methods the host calls: a short boxing
// workout. It announces and finishes its PreloadCount preload steps one per frame, calls the
// close action once they are done, plays the warm-up clip packed with the app on the host's
// warm-up display, then runs the workout (Workout.cs) on the band's punches (PunchDetector.cs),
// with its screen (WorkoutScreen.cs), its side on the band (WorkoutBridge.cs) and one extra
// content file fetched while the round runs (ExtraContent.cs). The clip's events show and hide
// the post-processing object; phone calls and the app's pause hold the workout.
using System.Globalization;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public const int PreloadCount = 6;

    readonly PunchDetector _detector = new PunchDetector();
    readonly Workout _workout = new Workout();
    readonly ExtraContent _extra = new ExtraContent();
    readonly WorkoutScreen _screen;
    WorkoutBridge _bridge;
    int _preloaded;
    bool _closed;
    bool _warmupClip;
    int _frames;
    int _physicsSteps;
    long _samples;
    long _lastTimeStamp;
    long _samplesReported;
    float _sampleClock;
    float _playTime;

    public int Preloaded { get { return _preloaded; } }
    public bool Closed { get { return _closed; } }
    public bool Paused { get { return _workout.Paused; } }
    public int Frames { get { return _frames; } }
    public int PhysicsSteps { get { return _physicsSteps; } }
    public long Samples { get { return _samples; } }
    public long LastTimeStamp { get { return _lastTimeStamp; } }
    public Workout Workout { get { return _workout; } }

    // The screen is drawn at start; until then it shows nothing, so samples may come first.
    public HFHotFixMgr() { _screen = new WorkoutScreen(_workout, _extra); }

    public void Start() {
      Debug.Log("HotFixDomain: start, " + PreloadCount + " preload steps");
      for (int i = 1; i <= PreloadCount; ++i) CoroutineHelper.AddPreLoadFile("Preload/" + i);
      if (HotFixMgr.logCollector != null) {
        HotFixMgr.logCollector.UserName = "sample player";
        Debug.Log("HotFixDomain: the log collector knows the user as " + HotFixMgr.logCollector.UserName);
      }
      WorkoutLog.Follow(_workout);
      _bridge = new WorkoutBridge(_workout);
      _workout.PhaseChanged += phase => {
        if (phase == WorkoutPhase.Round) _extra.Start();
      };
      _screen.Build();
      _warmupClip = PlayWarmupVideo();
    }

    // The clip's events come back as the commands OnReadyToPlay, OnFirstFrameReady and
    // OnFinishPlaying.
    bool PlayWarmupVideo() {
      Engine.Transform display = HotFixMgr.MWarmupVideo;
      if (MediaPlayerMgr.Instance.MediaPlayers.Count == 0 || display == null) {
        Debug.Log("HotFixDomain: no warm-up video player");
        return false;
      }
      MediaPlayerAdaptor player = MediaPlayerMgr.Instance.MediaPlayers[0];
      player.SetMediaPlayer(display);
      player.Open(Application.streamingAssetsPath + "/Video/warmup.mp4", true);
      return true;
    }

    public void UpdateA(float deltaTime) {
      ++_frames;
      ReadKeys();
      if (_preloaded < PreloadCount) {
        CoroutineHelper.PreLoadFile("Preload/" + (_preloaded + 1), 1f);
        ++_preloaded;
        CoroutineHelper.PreLoadP(_preloaded);
        return;
      }
      if (!_closed) {
        _closed = true;
        CoroutineHelper.HandleAc();
        _workout.BeginWarmUp(_warmupClip);
      }
    }

    // A keyboard plays too: J a jab, H a hook, U an uppercut, Escape the back button.
    static readonly KeyCode[] PunchKeys = { KeyCode.J, KeyCode.H, KeyCode.U };
    static readonly PunchKind[] KeyPunches = { PunchKind.Jab, PunchKind.Hook, PunchKind.Uppercut };
    const float KeyPower = 30f;

    void ReadKeys() {
      for (int i = 0; i < PunchKeys.Length; ++i) {
        if (!Input.GetKeyDown(PunchKeys[i])) continue;
        var punch = new Punch { Kind = KeyPunches[i], TimeStamp = _lastTimeStamp, Power = KeyPower };
        Debug.Log("HotFixDomain: " + PunchDetector.Name(punch.Kind) + " from the keys");
        _screen.ShowPunch(punch);
        _workout.Punch(punch);
      }
      if (Input.GetKeyDown(KeyCode.Escape) && _bridge != null) _bridge.OnBack();
    }

    public void UpdateB(float deltaTime) {
      if (_closed) _playTime += deltaTime;
      _workout.Update(deltaTime);
      // Once a second: the band's motion samples received since the last report.
      _sampleClock += deltaTime;
      if (_sampleClock >= 1f) {
        _sampleClock -= 1f;
        Debug.Log("HotFixDomain: " + (_samples - _samplesReported) + " motion samples in the last second, " + _samples + " in all");
        _samplesReported = _samples;
      }
    }

    public void UpdateC(float deltaTime) { _screen.Update(); }

    public void FixUpdateA() { ++_physicsSteps; }
    public void FixUpdateB() {}
    public void FixUpdateC() {}

    public void OnApplicationPause(bool paused) {
      if (paused) _workout.Pause(PauseReason.App); else _workout.Resume(PauseReason.App);
      Debug.Log(paused ? "HotFixDomain: paused" : "HotFixDomain: resumed");
    }

    public void OnApplicationQuit() {
      Debug.Log("HotFixDomain: quit after " + _playTime.ToString("F1", CultureInfo.InvariantCulture) + " s of play");
    }

    public void Destroy() {
      _extra.Stop();
      _bridge.Release();
      Debug.Log("HotFixDomain: destroyed");
    }

    public void HandleCMD(string cmd) {
      switch (cmd) {
        case "OnReadyToPlay": Debug.Log("HotFixDomain: warm-up video ready"); break;
        case "OnFirstFrameReady":
          Debug.Log("HotFixDomain: warm-up video shows its first frame");
          CoroutineHelper.ScriptToHostQueue.Enqueue("OnPostProcess");
          break;
        case "OnFinishPlaying":
          Debug.Log("HotFixDomain: warm-up video finished");
          CoroutineHelper.ScriptToHostQueue.Enqueue("OffPostProcess");
          // The display goes empty, so the interface below it shows again.
          MediaPlayerMgr.Instance.MediaPlayers[0].ForceDispose();
          _workout.WarmUpFinished();
          break;
        case "TelePhone": _workout.Pause(PauseReason.Call); break;
        case "OffTellePhone": _workout.Resume(PauseReason.Call); break;
        default: Debug.Log("HotFixDomain: command " + cmd); break;
      }
    }

    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {
      ++_samples;
      _lastTimeStamp = timeStamp;
      Punch punch;
      if (!_detector.Feed(timeStamp, accX, accY, accZ, gyroX, gyroY, gyroZ, out punch)) return;
      WorkoutLog.Thrown(punch);
      _screen.ShowPunch(punch);
      _workout.Punch(punch);
    }
  }
}
