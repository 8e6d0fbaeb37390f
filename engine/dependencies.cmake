# Third-party libraries the engine is built on (all from Debian packages, see scripts/setup).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_package(nlohmann_json REQUIRED)
target_include_directories(engine SYSTEM PUBLIC ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(engine PUBLIC PkgConfig::BULLET ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
                      nlohmann_json::nlohmann_json)
