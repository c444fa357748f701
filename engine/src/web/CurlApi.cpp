/*
 * Hands out the table of libcurl entry points, bound from libcurl.so.4.
 */
#define TAVREL_CURL_LOADER
#include "engine/web/CurlApi.h"

namespace engine::web::curl {

const Api& Library() { TAVREL_LOAD_ENTRY_POINTS(Api, TAVREL_CURL_FUNCTIONS, "libcurl.so.4"); }

}  // namespace engine::web::curl
