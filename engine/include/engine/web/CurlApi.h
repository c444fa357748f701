// libcurl as the web transports and the uploader reach it: loaded when the first transfer
// needs it, not when the program starts. libcurl brings some thirty libraries (TLS, Kerberos,
// LDAP, SSH, compression) whose loading is most of what a program pays before main; a run that
// reads only local files never maps them.
//
// Include this instead of <curl/curl.h>: each libcurl function the code calls is a macro for
// the loaded entry point, so the code reads as plain libcurl. (curl's compile-time option type
// checks go with it: they are macros of the same names.) A function not listed here fails to
// link, which is the cue to add it.
//
// Thread rules: the first call of Library() loads libcurl (once, thread-safe); the entry
// points keep libcurl's own rules.
#pragma once

#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include "engine/SharedLibrary.h"

namespace engine::web::curl {

#define TAVREL_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup) \
  X(curl_easy_getinfo) \
  X(curl_easy_init) \
  X(curl_easy_perform) \
  X(curl_easy_setopt) \
  X(curl_easy_strerror) \
  X(curl_global_init) \
  X(curl_multi_add_handle) \
  X(curl_multi_cleanup) \
  X(curl_multi_info_read) \
  X(curl_multi_init) \
  X(curl_multi_perform) \
  X(curl_multi_poll) \
  X(curl_multi_remove_handle) \
  X(curl_multi_setopt) \
  X(curl_multi_wakeup) \
  X(curl_slist_append) \
  X(curl_slist_free_all)

struct Api {
  TAVREL_CURL_FUNCTIONS(TAVREL_ENTRY_POINT)
};

// The loaded entry points. Throws std::runtime_error naming the library or the function when
// libcurl cannot be loaded (and tries again at the next call).
const Api& Library();

}  // namespace engine::web::curl

#ifndef TAVREL_CURL_LOADER
#define curl_easy_cleanup (::engine::web::curl::Library().curl_easy_cleanup)
#define curl_easy_getinfo (::engine::web::curl::Library().curl_easy_getinfo)
#define curl_easy_init (::engine::web::curl::Library().curl_easy_init)
#define curl_easy_perform (::engine::web::curl::Library().curl_easy_perform)
#define curl_easy_setopt (::engine::web::curl::Library().curl_easy_setopt)
#define curl_easy_strerror (::engine::web::curl::Library().curl_easy_strerror)
#define curl_global_init (::engine::web::curl::Library().curl_global_init)
#define curl_multi_add_handle (::engine::web::curl::Library().curl_multi_add_handle)
#define curl_multi_cleanup (::engine::web::curl::Library().curl_multi_cleanup)
#define curl_multi_info_read (::engine::web::curl::Library().curl_multi_info_read)
#define curl_multi_init (::engine::web::curl::Library().curl_multi_init)
#define curl_multi_perform (::engine::web::curl::Library().curl_multi_perform)
#define curl_multi_poll (::engine::web::curl::Library().curl_multi_poll)
#define curl_multi_remove_handle (::engine::web::curl::Library().curl_multi_remove_handle)
#define curl_multi_setopt (::engine::web::curl::Library().curl_multi_setopt)
#define curl_multi_wakeup (::engine::web::curl::Library().curl_multi_wakeup)
#define curl_slist_append (::engine::web::curl::Library().curl_slist_append)
#define curl_slist_free_all (::engine::web::curl::Library().curl_slist_free_all)
#endif
