// Turns the band's motion samples into punches: a threshold starts a capture, a short quiet
// spell ends it, and the capture's shape says which punch it was.
//
//   var detector = new PunchDetector();
//   Punch punch;
//   if (detector.Feed(timeStamp, ax, ay, az, gx, gy, gz, out punch)) ... punch.Kind, punch.Power
//
// Axes as the band reports them, the fist pointing along x: a jab drives out along x and back
// with little turn; a hook sweeps across y while the wrist turns about z; an uppercut drives
// up along z while the wrist turns about x. Every punch goes out and comes back, so the main
// axis swings one way first and then the other; a capture that does not (a bump, a fall, a
// shake) is refused. Gravity is taken from the first sample and followed while the band is still,
// so a tilted band works too.
// Pure C# on purpose: it needs nothing of the host and is tested on its own.
using System;

namespace HotFixDomain {
  public enum PunchKind { Jab, Hook, Uppercut }

  public struct Punch {
    public PunchKind Kind;
    // The time stamp of the sample that ended the capture (the band's milliseconds).
    public long TimeStamp;
    // The highest acceleration of the capture beyond gravity, m/s².
    public float Power;
  }

  public sealed class PunchDetector {
    // Beyond gravity, m/s²: a capture starts above StartThreshold and ends after QuietMs below
    // QuietThreshold.
    public const float StartThreshold = 10f;
    public const float QuietThreshold = 3f;
    public const long QuietMs = 80;
    // A capture longer than this is a movement, not a punch.
    public const long LongestMs = 800;
    // After a punch, a new capture may start this much later (the fist's rebound is no punch).
    public const long RestMs = 150;
    // A turn above this (rad/s) marks a hook or an uppercut; a jab stays below it.
    public const float TurnThreshold = 3f;
    // The swing back must reach this share of the swing out.
    public const float BackShare = 0.4f;

    const float GravityFollow = 0.05f;

    bool _hasGravity;
    float _gravX, _gravY, _gravZ;
    bool _capturing;
    long _captureStart, _quietSince, _restUntil;
    bool _quiet;
    readonly float[] _max = new float[3], _min = new float[3];
    readonly long[] _maxAt = new long[3], _minAt = new long[3];
    readonly float[] _turn = new float[3];
    float _peak;
    int _refused;

    // Captures that crossed the threshold but were not shaped like a punch.
    public int Refused { get { return _refused; } }
    public bool Capturing { get { return _capturing; } }

    public void Reset() {
      _hasGravity = false;
      _capturing = false;
      _restUntil = long.MinValue;
      _refused = 0;
    }

    public PunchDetector() { Reset(); }

    // One sample; true with the punch when this sample completes one.
    public bool Feed(long timeStamp, float ax, float ay, float az, float gx, float gy, float gz, out Punch punch) {
      punch = new Punch();
      if (!IsFinite(ax) || !IsFinite(ay) || !IsFinite(az) || !IsFinite(gx) || !IsFinite(gy) || !IsFinite(gz)) return false;
      if (!_hasGravity) {
        // The band is taken to be still at its first sample.
        SetGravity(ax, ay, az);
      }
      float lx = ax - _gravX, ly = ay - _gravY, lz = az - _gravZ;
      float magnitude = (float)Math.Sqrt(lx * lx + ly * ly + lz * lz);
      if (!_capturing) {
        if (magnitude < QuietThreshold) {
          // Still: follow gravity slowly, so noise and a tilt settle into it.
          _gravX += GravityFollow * lx;
          _gravY += GravityFollow * ly;
          _gravZ += GravityFollow * lz;
          return false;
        }
        if (magnitude < StartThreshold || timeStamp < _restUntil) return false;
        Begin(timeStamp);
      }
      Take(timeStamp, lx, ly, lz, gx, gy, gz, magnitude);
      bool quietLongEnough = _quiet && timeStamp - _quietSince >= QuietMs;
      bool tooLong = timeStamp - _captureStart > LongestMs;
      if (!quietLongEnough && !tooLong) return false;
      _capturing = false;
      _restUntil = timeStamp + RestMs;
      // A push that lasts is the band held another way: gravity is what it reads now.
      if (tooLong) SetGravity(ax, ay, az);
      if (tooLong || !Classify(out punch.Kind)) {
        ++_refused;
        return false;
      }
      punch.TimeStamp = timeStamp;
      punch.Power = _peak;
      return true;
    }

    void SetGravity(float ax, float ay, float az) {
      _gravX = ax;
      _gravY = ay;
      _gravZ = az;
      _hasGravity = true;
    }

    void Begin(long timeStamp) {
      _capturing = true;
      _captureStart = timeStamp;
      _quiet = false;
      _peak = 0f;
      for (int axis = 0; axis < 3; ++axis) {
        _max[axis] = 0f;
        _min[axis] = 0f;
        _maxAt[axis] = timeStamp;
        _minAt[axis] = timeStamp;
        _turn[axis] = 0f;
      }
    }

    void Take(long timeStamp, float lx, float ly, float lz, float gx, float gy, float gz, float magnitude) {
      Extremes(0, lx, timeStamp);
      Extremes(1, ly, timeStamp);
      Extremes(2, lz, timeStamp);
      _turn[0] = Math.Max(_turn[0], Math.Abs(gx));
      _turn[1] = Math.Max(_turn[1], Math.Abs(gy));
      _turn[2] = Math.Max(_turn[2], Math.Abs(gz));
      _peak = Math.Max(_peak, magnitude);
      if (magnitude < QuietThreshold) {
        if (!_quiet) _quietSince = timeStamp;
        _quiet = true;
      } else {
        _quiet = false;
      }
    }

    void Extremes(int axis, float value, long timeStamp) {
      if (value > _max[axis]) {
        _max[axis] = value;
        _maxAt[axis] = timeStamp;
      }
      if (value < _min[axis]) {
        _min[axis] = value;
        _minAt[axis] = timeStamp;
      }
    }

    // The axis that swung furthest names the punch; it must have gone out and come back, and
    // the wrist's turn must fit the punch.
    bool Classify(out PunchKind kind) {
      int main = 0;
      for (int axis = 1; axis < 3; ++axis)
        if (_max[axis] - _min[axis] > _max[main] - _min[main]) main = axis;
      kind = main == 0 ? PunchKind.Jab : main == 1 ? PunchKind.Hook : PunchKind.Uppercut;
      float outward = _max[main], back = -_min[main];
      if (outward < StartThreshold || back < BackShare * outward || _maxAt[main] >= _minAt[main]) return false;
      switch (kind) {
        case PunchKind.Jab: return _turn[0] < TurnThreshold && _turn[2] < TurnThreshold;
        case PunchKind.Hook: return _turn[2] >= TurnThreshold;
        default: return _turn[0] >= TurnThreshold;
      }
    }

    static bool IsFinite(float value) { return !float.IsNaN(value) && !float.IsInfinity(value); }

    public static string Name(PunchKind kind) {
      switch (kind) {
        case PunchKind.Jab: return "jab";
        case PunchKind.Hook: return "hook";
        default: return "uppercut";
      }
    }
  }
}
