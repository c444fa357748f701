// Components by kind: a kind is the C# class the layer names (GetComponent<Image>()), which the
// host looks up once per class in its kind table; a class the engine carries no kind of fails
// with ArgumentException. Results are wrapped as the kind of the object found.
using System;

namespace Engine {
  public partial class Component {
    // The host's number of the kind T, asked once per class (not in a type initializer: a first
    // ask from another thread fails in its caller and leaves the next ask free to succeed).
    internal static class KindOf<T> where T : Component {
      internal static int index = Unknown;
    }
    const int Unknown = -2;

    internal static int Kind<T>() where T : Component {
      int index = KindOf<T>.index;
      if (index == Unknown) KindOf<T>.index = index = NativeKindIndex(typeof(T).FullName);
      if (index < 0) throw new ArgumentException(typeof(T).FullName + " is not a component kind the engine carries");
      return index;
    }

    public T GetComponent<T>() where T : Component { return gameObject.GetComponent<T>(); }
    public Component GetComponent(Type type) { return gameObject.GetComponent(type); }
    public T GetComponentInChildren<T>() where T : Component { return gameObject.GetComponentInChildren<T>(); }
    public T GetComponentInChildren<T>(bool includeInactive) where T : Component { return gameObject.GetComponentInChildren<T>(includeInactive); }
    public T GetComponentInParent<T>() where T : Component { return gameObject.GetComponentInParent<T>(); }
    public T[] GetComponents<T>() where T : Component { return gameObject.GetComponents<T>(); }
    public T[] GetComponentsInChildren<T>() where T : Component { return gameObject.GetComponentsInChildren<T>(); }
    public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component { return gameObject.GetComponentsInChildren<T>(includeInactive); }
  }

  public sealed partial class GameObject {
    // A new object with a rectangle transform when the types name RectTransform (the other
    // types are added as components).
    public GameObject(string name, params Type[] components) : base(MakeWith(name, components)) {
      Remember(this);
      foreach (Type type in components) {
        if (type == null) throw new ArgumentNullException("components");
        if (typeof(Transform).IsAssignableFrom(type)) continue;
        AddComponent(type);
      }
    }

    static long MakeWith(string name, Type[] components) {
      if (components == null) throw new ArgumentNullException("components");
      name = name ?? "New Game Object";
      return Array.IndexOf(components, typeof(RectTransform)) >= 0 ? NativeCreateWithRect(name) : NativeCreate(name);
    }

    // The object's first component of kind T, null when it has none.
    public T GetComponent<T>() where T : Component { return AsKind<T>(NativeGetComponent(id, Component.Kind<T>())); }
    // A new component of kind T (a transform or a base kind cannot be added).
    public T AddComponent<T>() where T : Component { return AsKind<T>(NativeAddComponent(id, Component.Kind<T>())); }
    public Component AddComponent(Type componentType) { return AsKind<Component>(NativeAddComponent(id, KindOf(componentType, "componentType"))); }
    // The object's first component of this kind, null when it has none.
    public Component GetComponent(Type type) { return AsKind<Component>(NativeGetComponent(id, KindOf(type, "type"))); }

    static int KindOf(Type type, string parameter) {
      if (type == null) throw new ArgumentNullException(parameter);
      int kind = Component.NativeKindIndex(type.FullName);
      if (kind < 0) throw new ArgumentException(type.FullName + " is not a component kind the engine carries", parameter);
      return kind;
    }
    // The first component of kind T on this object or below it, depth first; inactive objects
    // only when asked.
    public T GetComponentInChildren<T>() where T : Component { return GetComponentInChildren<T>(false); }
    public T GetComponentInChildren<T>(bool includeInactive) where T : Component {
      return AsKind<T>(NativeGetComponentInChildren(id, Component.Kind<T>(), includeInactive));
    }
    // The first component of kind T on this object or the nearest object above it that has one.
    public T GetComponentInParent<T>() where T : Component {
      for (Transform t = transform; t != null; t = t.parent) {
        T found = t.gameObject.GetComponent<T>();
        if (found != null) return found;
      }
      return null;
    }
    public T[] GetComponents<T>() where T : Component { return AsKinds<T>(NativeGetComponents(id, Component.Kind<T>(), false, true)); }
    public T[] GetComponentsInChildren<T>() where T : Component { return GetComponentsInChildren<T>(false); }
    public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component {
      return AsKinds<T>(NativeGetComponents(id, Component.Kind<T>(), true, includeInactive));
    }
  }

  public partial class Behaviour {
    public bool enabled {
      get { return NativeEnabled(id); }
      set { NativeSetEnabled(id, value); }
    }
    // Enabled, and its object active in the hierarchy.
    public bool isActiveAndEnabled { get { return NativeIsActiveAndEnabled(id); } }
  }
}

namespace Engine {
  public partial class Object {
    // A copy of a scene object with everything below it, or of a component (then the same
    // component of the copy of its object), named "NAME(Clone)", at the scene root or under
    // `parent` (keeping its local pose unless worldPositionStays).
    public static T Instantiate<T>(T original) where T : Object { return Copy(original, null, false); }
    public static T Instantiate<T>(T original, Transform parent) where T : Object { return Copy(original, parent, false); }
    public static T Instantiate<T>(T original, Transform parent, bool worldPositionStays) where T : Object {
      return Copy(original, parent, worldPositionStays);
    }
    public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation) where T : Object {
      return Instantiate(original, position, rotation, null);
    }
    public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation, Transform parent) where T : Object {
      return AsKind<T>(NativeInstantiateAt(RefOf(original, "original"), ref position, ref rotation, RefOrZero(parent)));
    }

    static T Copy<T>(T original, Transform parent, bool worldPositionStays) where T : Object {
      return AsKind<T>(NativeInstantiate(RefOf(original, "original"), RefOrZero(parent), worldPositionStays));
    }
  }
}
