#include "ui/GraphicExtend.h"

namespace Tavrel {

// Out of line, so the type's virtual table lives in this library.
GraphicExtend::~GraphicExtend() = default;

}  // namespace Tavrel
