# The tween manager's ease curves come from tweeny (header-only; Debian's libtweeny-dev).
find_path(TWEENY_INCLUDE_DIR tweeny/easing.h REQUIRED)
target_include_directories(tavrel_engine_tween PRIVATE ${TWEENY_INCLUDE_DIR})
