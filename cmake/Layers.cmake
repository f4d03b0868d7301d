# Each layer compiles against include roots that show only what it may use. The roots are folders
# of symbolic links in the build tree, so `#include "gameplay/..."` from the engine, or
# `#include "engine/sdl/..."` / `"platform/net/..."` from the game, finds no such file.
set(BP_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
file(REMOVE_RECURSE ${BP_ROOTS})

# bp_link(<link> <target>): one symbolic link, its folder made first.
function(bp_link link target)
    get_filename_component(dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# The engine without its SDL back end: its headers and sub-folders, except sdl/.
file(GLOB bp_engine_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/*)
foreach(entry ${bp_engine_entries})
    get_filename_component(name ${entry} NAME)
    if(name STREQUAL "sdl" OR (NOT IS_DIRECTORY ${entry} AND NOT name MATCHES "\\.h$"))
        continue()
    endif()
    bp_link(${BP_ROOTS}/engine/engine/${name} ${entry})
endforeach()
bp_link(${BP_ROOTS}/sdl/engine/sdl ${CMAKE_SOURCE_DIR}/src/engine/sdl)

# The platform's public headers sit directly in src/platform; its sub-folders are its own.
file(GLOB bp_platform_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.h)
file(MAKE_DIRECTORY ${BP_ROOTS}/platform-api/platform)
foreach(header ${bp_platform_headers})
    get_filename_component(name ${header} NAME)
    bp_link(${BP_ROOTS}/platform-api/platform/${name} ${header})
endforeach()
bp_link(${BP_ROOTS}/platform/platform ${CMAKE_SOURCE_DIR}/src/platform)

file(MAKE_DIRECTORY ${BP_ROOTS}/game)
foreach(dir ${BP_GAME_DIRS})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${dir})
        bp_link(${BP_ROOTS}/game/${dir} ${CMAKE_SOURCE_DIR}/src/${dir})
    endif()
endforeach()

# SDL's headers are also reachable as <SDL2/...> from /usr/include: these stand in front of them
# for every layer but the SDL back end.
foreach(header SDL.h SDL_ttf.h SDL_mixer.h SDL_image.h SDL2/SDL.h SDL2/SDL_ttf.h SDL2/SDL_mixer.h
        SDL2/SDL_image.h)
    file(WRITE ${BP_ROOTS}/no-sdl/${header}
        "#error \"only the SDL back end (src/engine/sdl) includes SDL; use the engine's interfaces\"\n")
endforeach()

# The rules core sees itself and the standard library only: these stand in front of the libraries
# on the system's include path.
bp_link(${BP_ROOTS}/rules/rules ${CMAKE_SOURCE_DIR}/src/rules)
foreach(header nlohmann/json.hpp nlohmann/json_fwd.hpp spdlog/spdlog.h fmt/format.h fmt/core.h
        boost/asio.hpp boost/beast.hpp sqlite3.h gtest/gtest.h benchmark/benchmark.h)
    file(WRITE ${BP_ROOTS}/std-only/${header}
        "#error \"the rules core uses the standard library only\"\n")
endforeach()

set(BP_RULES_ROOT ${BP_ROOTS}/rules)
bp_link(${BP_ROOTS}/bots/bots ${CMAKE_SOURCE_DIR}/src/bots)
bp_link(${BP_ROOTS}/sim/sim ${CMAKE_SOURCE_DIR}/src/sim)
set(BP_BOTS_ROOT ${BP_ROOTS}/bots)
set(BP_SIM_ROOT ${BP_ROOTS}/sim)
set(BP_STD_ONLY_ROOT ${BP_ROOTS}/std-only)
set(BP_ENGINE_ROOT ${BP_ROOTS}/engine)
set(BP_SDL_ROOT ${BP_ROOTS}/sdl)
set(BP_PLATFORM_API_ROOT ${BP_ROOTS}/platform-api)
set(BP_PLATFORM_ROOT ${BP_ROOTS}/platform)
set(BP_GAME_ROOT ${BP_ROOTS}/game)
set(BP_NO_SDL_ROOT ${BP_ROOTS}/no-sdl)
