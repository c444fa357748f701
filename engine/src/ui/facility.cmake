# The UI toolkit: glyphs come from FreeType; the packaged CJK font is found at run time.
# FreeType is loaded when the first font opens (Font.cpp), so the library compiles against its
# headers only and programs do not map it, and the compression libraries it brings, at start.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_include_directories(tavrel_engine_ui PUBLIC ${FREETYPE_INCLUDE_DIRS})
target_link_libraries(tavrel_engine_ui PUBLIC ${CMAKE_DL_LIBS})
