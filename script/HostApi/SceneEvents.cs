// The records an event-trigger action receives: a copy of the interface's event record made
// when the event happens (where the pointer is and was pressed, how it moved, which button,
// the objects it entered, pressed and drags; a move event's direction), so the action may keep
// it. Use() marks the event used while its action runs.
using System;

namespace Engine {
  public enum EventTriggerType {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6, Scroll = 7,
    UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12, BeginDrag = 13, EndDrag = 14,
    Submit = 15, Cancel = 16,
  }
  public enum MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 }

  public partial class BaseEventData {
    long number;  // the host's number of the event while its action runs; 0 after
    bool usedHere;

    public bool used { get { return usedHere; } }
    public void Use() {
      usedHere = true;
      if (number != 0) NativeUse(number);
    }
    public GameObject selectedObject { get; set; }

    // The copy of event `eventNumber`, of its own kind.
    internal static BaseEventData Copy(long eventNumber) {
      BaseEventData data;
      switch (NativeKind(eventNumber)) {
        case 1: data = new PointerEventData(eventNumber); break;
        case 2: data = new AxisEventData(eventNumber); break;
        default: data = new BaseEventData(); break;
      }
      data.usedHere = NativeUsed(eventNumber);
      data.selectedObject = GameObject.Wrap(NativeSelectedObject(eventNumber));
      data.number = eventNumber;
      return data;
    }

    // Runs `action` with the copy of event `eventNumber`; Use() reaches the event until it returns.
    internal static void Run(long eventNumber, Action<BaseEventData> action) {
      BaseEventData data = Copy(eventNumber);
      try {
        action(data);
      } finally {
        data.number = 0;
      }
    }

    internal static Vector2 VectorOf(long e, int which) { Vector2 v; NativeVector(e, which, out v); return v; }
  }

  public class PointerEventData : BaseEventData {
    public enum InputButton { Left = 0, Right = 1, Middle = 2 }

    public PointerEventData() {}
    internal PointerEventData(long e) {
      position = VectorOf(e, 0);
      delta = VectorOf(e, 1);
      pressPosition = VectorOf(e, 2);
      scrollDelta = VectorOf(e, 3);
      pointerId = NativeNumber(e, 0);
      clickCount = NativeNumber(e, 1);
      button = (InputButton)NativeNumber(e, 2);
      dragging = NativeNumber(e, 3) != 0;
      eligibleForClick = NativeNumber(e, 5) != 0;
      pointerEnter = GameObject.Wrap(NativeObject(e, 0));
      pointerPress = GameObject.Wrap(NativeObject(e, 1));
      pointerDrag = GameObject.Wrap(NativeObject(e, 2));
      pointerClick = GameObject.Wrap(NativeObject(e, 3));
      rawPointerPress = GameObject.Wrap(NativeObject(e, 4));
    }

    public Vector2 position { get; set; }
    public Vector2 delta { get; set; }
    public Vector2 pressPosition { get; set; }
    public Vector2 scrollDelta { get; set; }
    public int pointerId { get; set; }
    public int clickCount { get; set; }
    public InputButton button { get; set; }
    public bool dragging { get; set; }
    public bool eligibleForClick { get; set; }
    public GameObject pointerEnter { get; set; }
    public GameObject pointerPress { get; set; }
    public GameObject pointerDrag { get; set; }
    public GameObject pointerClick { get; set; }
    public GameObject rawPointerPress { get; set; }
  }

  public class AxisEventData : BaseEventData {
    public AxisEventData() {}
    internal AxisEventData(long e) {
      moveVector = VectorOf(e, 4);
      moveDir = (MoveDirection)NativeNumber(e, 4);
    }

    public Vector2 moveVector { get; set; }
    public MoveDirection moveDir { get; set; }
  }
}
