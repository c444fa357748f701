// One extra content file fetched in the background through the download queue while the
// workout runs: the plan of the next workout, shown with the results. It lies on the content
// server beside the content the update brings, but is not part of it, so an app that never
// reaches the results never fetches it. Where it lies comes from the environment
// (TAVREL_SAMPLE_EXTRA_URL, which `./dev run` sets to its content server); without it, or when
// the download fails, the game plays on without the plan.
using System;
using System.IO;
using Common;
using Engine;

namespace HotFixDomain {
  public sealed class ExtraContent {
    public const string UrlVariable = "TAVREL_SAMPLE_EXTRA_URL";
    public const string FileName = "next-workout.txt";
    // A plan is a few lines; anything bigger is not one.
    const long LongestPlan = 4096;

    public enum State { None, Loading, Ready, Failed }

    string _url;
    string _path;
    int _reportedPercent = -1;

    public State Now { get; private set; }
    public float Progress { get; private set; }
    // The plan's text once it is here.
    public string Plan { get; private set; }
    public event Action Changed;

    public void Start() {
      _url = Environment.GetEnvironmentVariable(UrlVariable);
      if (string.IsNullOrEmpty(_url)) {
        Debug.Log("HotFixDomain: no extra content in this run (" + UrlVariable + " is not set)");
        return;
      }
      _path = UtilityScript.GetPersistentDataPath + "/" + FileName;
      try {
        // A plan from an earlier run is fetched again: it may have changed.
        if (File.Exists(_path)) File.Delete(_path);
        if (DownLoadUtil.IsOutofBound()) {
          Fail("the download queue is full");
          return;
        }
        DownLoadUtil.DownloadException = () => {
          if (Now == State.Loading) Fail("the download failed");
        };
        Now = State.Loading;
        Debug.Log("HotFixDomain: fetching the next workout's plan from " + _url);
        // The queue measures its progress against the size, so the size comes first.
        DownLoadUtil.GetResSize(_url, OnSize, () => {
          if (Now == State.Loading) Fail("the server does not tell the plan's size");
        });
      } catch (Exception e) {
        Fail(e.Message);
      }
    }

    // Leaves nothing half done behind when the game goes, and no action with the host.
    public void Stop() {
      if (_url != null) DownLoadUtil.DownloadException = null;
      if (Now != State.Loading) return;
      DownLoadUtil.RemoveTaskHandle(_url);
      Now = State.None;
    }

    void OnSize(ulong size) {
      if (Now != State.Loading) return;
      if (size == 0 || size > LongestPlan) {
        Fail("the plan has " + size + " bytes, which is no plan");
        return;
      }
      DownLoadUtil.Download(size, _url, _path, OnProgress, OnFinish);
    }

    void OnProgress(float share) {
      Progress = share;
      int percent = (int)(share * 100f);
      // One line a quarter, so the log tells the story without a line a frame.
      if (percent / 25 != _reportedPercent / 25) {
        _reportedPercent = percent;
        Raise();
      }
    }

    void OnFinish() {
      try {
        var info = new FileInfo(_path);
        if (!info.Exists || info.Length > LongestPlan) {
          Fail(info.Exists ? "the plan has " + info.Length + " bytes, more than a plan holds" : "the plan is missing after the download");
          return;
        }
        Plan = File.ReadAllText(_path).Trim();
        Progress = 1f;
        Now = State.Ready;
        Debug.Log("HotFixDomain: the next workout's plan is here: " + Plan.Replace('\n', ' '));
        Raise();
      } catch (Exception e) {
        Fail(e.Message);
      }
    }

    void Fail(string why) {
      Now = State.Failed;
      Debug.Log("HotFixDomain: no plan for the next workout: " + why);
      Raise();
    }

    void Raise() { if (Changed != null) Changed(); }
  }
}
