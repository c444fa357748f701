// Marks the root object of the app's interface. It has no behaviour of its own.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"

namespace Tavrel {

class UIRoot : public engine::Behaviour {
 public:
  ~UIRoot() override;
};

}  // namespace Tavrel
