#include "ui/UIRoot.h"

namespace Tavrel {

// Out of line, so the type's virtual table lives in this library.
UIRoot::~UIRoot() = default;

}  // namespace Tavrel
