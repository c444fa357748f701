// SDL's input events in the toolkit's terms: mouse moves, buttons and wheel, touches, keys
// and typed text are fed into an InputSource. SDL counts pixels from the top-left corner and
// touches in fractions of the window; the input source wants screen pixels from the
// lower-left corner. Mouse events SDL makes up from touches are left out (the touch itself is
// fed), so one finger is never two pointers.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/InputSource.h"

union SDL_Event;

namespace engine {

class SdlInput {
 public:
  // Feeds one event over a screen of this size; false when it is not an input event.
  static bool Feed(const SDL_Event& event, InputSource& input, int screenWidth, int screenHeight);
  // The toolkit's key for an SDL key code; KeyCode::None for keys it does not know.
  static KeyCode Key(int sdlKeycode);
};

}  // namespace engine
