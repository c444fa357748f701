// Asset packs: named textures and texts delivered as one content file (engine/assets/AssetPack.h
// gives the format). LoadFromFile and LoadFromMemory read a pack at once; AsyncLoadAB reads one
// from a stream on the pack loader. A pack that does not read is logged with the reason and
// gives null. LoadAsset gives a Texture2D or a TextAsset by name (null when the pack has none
// of that name or kind). Unload lets go of the pack's data; assets handed out stay valid. Main
// thread only.
using System;

namespace Engine {
  public sealed partial class AssetBundle {
    long id;

    AssetBundle(long id) { this.id = id; }
    ~AssetBundle() {
      if (id != 0) NativeRelease(id);
    }

    internal static AssetBundle Wrap(long id) { return id == 0 ? null : new AssetBundle(id); }

    long Handle {
      get {
        if (id == 0) throw new ObjectDisposedException("AssetBundle", "the pack was unloaded");
        return id;
      }
    }

    public static AssetBundle LoadFromFile(string path) {
      if (path == null) throw new ArgumentNullException("path");
      return Wrap(NativeLoadFromFile(path));
    }
    public static AssetBundle LoadFromMemory(byte[] binary) {
      if (binary == null) throw new ArgumentNullException("binary");
      return Wrap(NativeLoadFromMemory(binary));
    }

    public string name { get { return NativeName(Handle); } }
    public bool Contains(string name) {
      if (name == null) throw new ArgumentNullException("name");
      return NativeContains(Handle, name);
    }
    public string[] GetAllAssetNames() {
      string names = NativeAssetNames(Handle);
      return names.Length == 0 ? new string[0] : names.Split('\n');
    }

    public Object LoadAsset(string name) {
      if (name == null) throw new ArgumentNullException("name");
      switch (NativeAssetKind(Handle, name)) {
        case 1: return Object.AsKind<Texture2D>(NativeLoadTexture(id, name));
        case 2: return new TextAsset(name, NativeLoadText(id, name));
        default: return null;
      }
    }
    public T LoadAsset<T>(string name) where T : Object { return LoadAsset(name) as T; }

    // Lets go of the pack; assets loaded from it stay valid.
    public void Unload(bool unloadAllLoadedObjects) {
      if (id == 0) return;
      NativeUnload(id);
      id = 0;
    }
  }

  // A text asset of a pack: its bytes, and the text they hold as UTF-8. It lives in managed
  // memory only, as long as the layer holds it.
  public sealed class TextAsset : Object {
    readonly string assetName;
    readonly byte[] data;

    internal TextAsset(string name, byte[] data) : base(0) {
      assetName = name;
      this.data = data;
    }

    internal override bool Alive { get { return true; } }

    public byte[] bytes { get { return (byte[])data.Clone(); } }
    public string text { get { return System.Text.Encoding.UTF8.GetString(data); } }
    public new string name { get { return assetName; } }
    public override string ToString() { return assetName + " (TextAsset)"; }
  }
}
