// libmpv as the video player reaches it: loaded when the first player is made, not when the
// program starts. libmpv brings some two hundred libraries (codecs, filters, audio and window
// systems) whose loading would otherwise add tens of milliseconds to every start, video or not.
//
// Include this instead of <mpv/client.h> and <mpv/render.h>: each libmpv function the player
// calls is a macro for the loaded entry point, so its code reads as plain libmpv. A function not
// listed here fails to link, which is the cue to add it.
//
// Thread rules: the first call of Library() loads libmpv (once, thread-safe); the entry points
// keep libmpv's own rules.
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include "engine/SharedLibrary.h"

namespace engine::mpv {

#define TAVREL_MPV_FUNCTIONS(X) \
  X(mpv_command_async) \
  X(mpv_create) \
  X(mpv_error_string) \
  X(mpv_get_property) \
  X(mpv_initialize) \
  X(mpv_observe_property) \
  X(mpv_render_context_create) \
  X(mpv_render_context_free) \
  X(mpv_render_context_get_info) \
  X(mpv_render_context_render) \
  X(mpv_render_context_set_update_callback) \
  X(mpv_render_context_update) \
  X(mpv_set_option_string) \
  X(mpv_set_property) \
  X(mpv_set_property_string) \
  X(mpv_set_wakeup_callback) \
  X(mpv_terminate_destroy) \
  X(mpv_wait_event)

struct Api {
  TAVREL_MPV_FUNCTIONS(TAVREL_ENTRY_POINT)
};

// The loaded entry points. Throws std::runtime_error naming the library or the function when
// libmpv cannot be loaded (and tries again at the next call).
const Api& Library();

}  // namespace engine::mpv

#ifndef TAVREL_MPV_LOADER
#define mpv_command_async (::engine::mpv::Library().mpv_command_async)
#define mpv_create (::engine::mpv::Library().mpv_create)
#define mpv_error_string (::engine::mpv::Library().mpv_error_string)
#define mpv_get_property (::engine::mpv::Library().mpv_get_property)
#define mpv_initialize (::engine::mpv::Library().mpv_initialize)
#define mpv_observe_property (::engine::mpv::Library().mpv_observe_property)
#define mpv_render_context_create (::engine::mpv::Library().mpv_render_context_create)
#define mpv_render_context_free (::engine::mpv::Library().mpv_render_context_free)
#define mpv_render_context_get_info (::engine::mpv::Library().mpv_render_context_get_info)
#define mpv_render_context_render (::engine::mpv::Library().mpv_render_context_render)
#define mpv_render_context_set_update_callback (::engine::mpv::Library().mpv_render_context_set_update_callback)
#define mpv_render_context_update (::engine::mpv::Library().mpv_render_context_update)
#define mpv_set_option_string (::engine::mpv::Library().mpv_set_option_string)
#define mpv_set_property (::engine::mpv::Library().mpv_set_property)
#define mpv_set_property_string (::engine::mpv::Library().mpv_set_property_string)
#define mpv_set_wakeup_callback (::engine::mpv::Library().mpv_set_wakeup_callback)
#define mpv_terminate_destroy (::engine::mpv::Library().mpv_terminate_destroy)
#define mpv_wait_event (::engine::mpv::Library().mpv_wait_event)
#endif
