# Video: libmpv decodes and its software renderer draws frames into the engine's textures.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
# libmpv is loaded when the first player is made (MpvApi.h): the facility compiles against its
# headers only, so programs do not load it and its codecs at start.
target_link_libraries(tavrel_engine_video PUBLIC tavrel_engine_ui)
target_include_directories(tavrel_engine_video PUBLIC ${MPV_INCLUDE_DIRS})
