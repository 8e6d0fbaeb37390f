# The desktop front end: window, input, GL and audio. Only app/ sees these.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(app_lib PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::OPENAL)
target_include_directories(app_lib SYSTEM PUBLIC /usr/include/stb)
