// The scene's objects as the game layer sees them. Each wrapper holds the host's reference to
// one engine object (a long); native members take and return references, and the wrappers
// here turn them into objects. One wrapper serves each reference while it is alive, so the
// same object reads as the same wrapper; a wrapper of a destroyed object compares equal to
// null (as the layer expects of scene objects), and any member called on it throws
// ObjectDisposedException. A reference handed to a member of another kind throws
// ArgumentException. Main thread only: a member called from another thread throws
// InvalidOperationException.
using System;
using System.Collections.Generic;

namespace Engine {
  // Whether the calling thread is the host's main thread, asked once a thread and then kept
  // (a thread never becomes another); members read in place on the main thread use it.
  internal static partial class HostThread {
    [ThreadStatic] internal static int kind;  // 0: not asked yet, 1: the main thread, 2: another

    internal static bool IsMain {
      get {
        int k = kind;
        if (k == 0) kind = k = NativeIsMain() ? 1 : 2;
        return k == 1;
      }
    }
  }

  public partial class Object {
    internal readonly long id;

    internal Object(long id) { this.id = id; }

    // Wrappers by reference: weak, so a wrapper the layer dropped can be collected.
    static readonly Dictionary<long, WeakReference> wrappers = new Dictionary<long, WeakReference>();
    static int sweepAt = 1024;

    // The scene objects' and components' wrappers met last, by the low bits of their reference
    // (held strongly: a few hundred at most), so a lookup of an object in use ends here without
    // the table's weak references. Other wrappers (textures, sprites) hold what the host lets go
    // when they are collected, so none of them is kept here.
    const int RecentSlots = 256;
    static readonly Object[] recent = new Object[RecentSlots];

    static bool Recentable(Object o) { return o is Component || o is GameObject; }

    // The live wrapper of reference `id`, or null.
    static Object Known(long id) {
      int slot = (int)(id & (RecentSlots - 1));
      Object r = recent[slot];
      if ((object)r != null && r.id == id) return r;
      WeakReference known;
      if (!wrappers.TryGetValue(id, out known)) return null;
      r = known.Target as Object;
      if (Recentable(r)) recent[slot] = r;
      return r;
    }

    // The wrapper of reference `id` (null for 0), made by `make` when none of its kind exists.
    internal static T FromRef<T>(long id, Func<long, T> make) where T : Object {
      if (id == 0) return null;
      T existing = Known(id) as T;
      if ((object)existing != null) return existing;
      T made = make(id);
      Remember(made);
      return made;
    }

    // Makes `made`, a wrapper the layer created with a constructor, the one of its reference.
    internal static void Remember(Object made) {
      wrappers[made.id] = new WeakReference(made);
      if (Recentable(made)) recent[(int)(made.id & (RecentSlots - 1))] = made;
      if (wrappers.Count >= sweepAt) Sweep();
    }

    static void Sweep() {
      List<long> dead = new List<long>();
      foreach (KeyValuePair<long, WeakReference> w in wrappers)
        if (!w.Value.IsAlive) dead.Add(w.Key);
      foreach (long id in dead) wrappers.Remove(id);
      sweepAt = Math.Max(1024, wrappers.Count * 2);
    }

    // The reference of `o` for a member that needs one; null throws ArgumentNullException.
    internal static long RefOf(Object o, string parameter) {
      if ((object)o == null) throw new ArgumentNullException(parameter);
      return o.id;
    }

    // The reference of `o`, 0 for null (for members that take "none").
    internal static long RefOrZero(Object o) { return (object)o == null ? 0 : o.id; }

    public string name {
      get { return NativeGetName(id); }
      set {
        if (value == null) throw new ArgumentNullException("value");
        NativeSetName(id, value);
      }
    }

    public long GetInstanceID() { return id; }

    // Destroys the object (a scene object with its children, or a component) at the end of
    // the frame.
    public static void Destroy(Object obj) { NativeDestroy(RefOf(obj, "obj")); }

    // Whether the engine object behind the wrapper lives; an object held in managed memory
    // only (a pack's text) lives while the layer holds it.
    // A wrapper seen alive stays alive while no object was destroyed since: on the main thread
    // the host's count of destroyed objects is read in place, and the host is asked only when
    // it moved (or from another thread, where the host refuses the call).
    static unsafe long* destroyedCell;
    long aliveAt = -1;  // the count when this wrapper was last seen alive

    internal virtual bool Alive {
      get {
        unsafe {
          long* cell = destroyedCell;
          if (cell != null && aliveAt == *cell && HostThread.kind == 1) return true;
        }
        return AskAlive();
      }
    }
    unsafe bool AskAlive() {
      bool alive = NativeAlive(id);
      if (alive && HostThread.IsMain) {
        if (destroyedCell == null) destroyedCell = (long*)NativeDestroyedCell();
        aliveAt = *destroyedCell;
      }
      return alive;
    }

    static bool IsGone(Object o) { return (object)o == null || !o.Alive; }

    public static bool operator ==(Object a, Object b) {
      bool aGone = IsGone(a), bGone = IsGone(b);
      if (aGone || bGone) return aGone && bGone;
      return a.id == b.id;
    }
    public static bool operator !=(Object a, Object b) { return !(a == b); }
    public static implicit operator bool(Object o) { return !IsGone(o); }

    public override bool Equals(object other) {
      Object o = other as Object;
      return (object)o != null && o.id == id;
    }
    public override int GetHashCode() { return id.GetHashCode(); }
    public override string ToString() { return IsGone(this) ? "null" : name + " (" + GetType().Name + ")"; }
  }

  public sealed partial class GameObject : Object {
    internal GameObject(long id) : base(id) {}

    internal static GameObject Wrap(long id) { return FromRef(id, i => new GameObject(i)); }

    // A new, empty scene object in the active scene.
    public GameObject(string name) : base(NativeCreate(name ?? "New Game Object")) { Remember(this); }

    // The first active object with this name, or at this path from a root ("Canvas/Panel");
    // null when there is none.
    public static GameObject Find(string name) {
      if (name == null) throw new ArgumentNullException("name");
      return Wrap(NativeFind(name));
    }

    public Transform transform { get { return Transform.Wrap(NativeTransform(id)); } }
    public bool activeSelf { get { return NativeActiveSelf(id); } }
    public bool activeInHierarchy { get { return NativeActiveInHierarchy(id); } }
    public void SetActive(bool value) { NativeSetActive(id, value); }
  }

  public partial class Component : Object {
    internal Component(long id) : base(id) {}

    public GameObject gameObject { get { return GameObject.Wrap(NativeGameObject(id)); } }
    public Transform transform { get { return Transform.Wrap(NativeTransform(id)); } }
  }

  public partial class Behaviour : Component {
    internal Behaviour(long id) : base(id) {}
  }

  public partial class Transform : Component {
    internal Transform(long id) : base(id) {}

    // The wrapper of a transform reference: a rectangle transform's when the host says so.
    internal static Transform Wrap(long id) { return AsKind<Transform>(id); }
  }

  public sealed partial class RectTransform : Transform {
    internal RectTransform(long id) : base(id) {}
  }
}
