/*
 * Loads libmpv; the define keeps the header's call macros out here.
 */
#define TAVREL_MPV_LOADER
#include "MpvApi.h"

namespace engine::mpv {

const Api& Library() { TAVREL_LOAD_ENTRY_POINTS(Api, TAVREL_MPV_FUNCTIONS, "libmpv.so.2"); }

}  // namespace engine::mpv
