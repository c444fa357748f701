// The keys of this frame, as the engine's input holds them: a window run's keyboard, or keys a
// test feeds. Main thread only (InvalidOperationException from other threads); a key the
// engine does not know throws ArgumentOutOfRangeException.
namespace Engine {
  // The engine's key codes, by the engine's own numbers (engine/ui/InputSource.h).
  public enum KeyCode {
    None = 0, Backspace = 1, Tab = 2, Return = 3, Escape = 4, Space = 5, Delete = 6, UpArrow = 7, DownArrow = 8,
    LeftArrow = 9, RightArrow = 10, Home = 11, End = 12, PageUp = 13, PageDown = 14, KeypadEnter = 15, LeftShift = 16,
    RightShift = 17, LeftControl = 18, RightControl = 19, A = 20, B = 21, C = 22, D = 23, E = 24, F = 25, G = 26,
    H = 27, I = 28, J = 29, K = 30, L = 31, M = 32, N = 33, O = 34, P = 35, Q = 36, R = 37, S = 38, T = 39, U = 40,
    V = 41, W = 42, X = 43, Y = 44, Z = 45, Alpha0 = 46, Alpha1 = 47, Alpha2 = 48, Alpha3 = 49, Alpha4 = 50,
    Alpha5 = 51, Alpha6 = 52, Alpha7 = 53, Alpha8 = 54, Alpha9 = 55,
  }

  public static partial class Input {
    // Whether the key is held in this frame.
    public static bool GetKey(KeyCode key) { return NativeGetKey((int)key); }
    // Whether the key went down in this frame (a held key's repeats count as presses).
    public static bool GetKeyDown(KeyCode key) { return NativeGetKeyDown((int)key); }
    // Whether the key came up in this frame.
    public static bool GetKeyUp(KeyCode key) { return NativeGetKeyUp((int)key); }
  }
}
