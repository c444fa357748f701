#define TAVREL_CURL_LOADER
#include "engine/web/CurlApi.h"

#include "engine/SharedLibrary.h"

namespace engine::web::curl {

const Api& Library() {
  static const Api api = [] {
    static const SharedLibrary library("libcurl.so.4");
    Api loaded;
#define TAVREL_CURL_LOOKUP(name) loaded.name = library.Function<decltype(loaded.name)>(#name);
    TAVREL_CURL_FUNCTIONS(TAVREL_CURL_LOOKUP)
#undef TAVREL_CURL_LOOKUP
    return loaded;
  }();
  return api;
}

}  // namespace engine::web::curl
