# Video: libmpv decodes and its software renderer draws frames into the engine's textures.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
target_link_libraries(tavrel_engine_video PUBLIC tavrel_engine_ui PkgConfig::MPV)
