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

# The game's layers, bottom first, each a library over its folders (bottom first too). A layer's
# root shows its own folders; it reaches the layers below it through what they export, and never
# those above it. What a lower folder needs from above is handed down to it at start, as a function.
set(BP_GAME_LAYERS util services models game)
set(BP_GAME_LAYER_util util)
set(BP_GAME_LAYER_services events net sdk analytics)
set(BP_GAME_LAYER_models player ads config)
set(BP_GAME_LAYER_game ui gameplay rewards hall app)
set(BP_GAME_DIRS "")
foreach(layer ${BP_GAME_LAYERS})
    file(MAKE_DIRECTORY ${BP_ROOTS}/game-${layer})
    foreach(dir ${BP_GAME_LAYER_${layer}})
        if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${dir})
            bp_link(${BP_ROOTS}/game-${layer}/${dir} ${CMAKE_SOURCE_DIR}/src/${dir})
        endif()
    endforeach()
    set(BP_GAME_${layer}_ROOT ${BP_ROOTS}/game-${layer})
    list(APPEND BP_GAME_DIRS ${BP_GAME_LAYER_${layer}})
endforeach()

# SDL's headers are also reachable from the system's include path, as <SDL2/...> and, where a
# library adds the SDL2 folder itself, as <SDL_....h>: a stand-in for every header SDL and its add-on
# libraries install stands in front of them for every layer but the SDL back end, so no sub-header
# (<SDL2/SDL_events.h>, <SDL_keycode.h>) slips through.
set(bp_sdl_dirs ${SDL2_INCLUDE_DIR} ${SDL2_EXTRA_INCLUDE_DIRS} ${SDL2_MIXER_INCLUDE_DIRS})
list(FILTER bp_sdl_dirs INCLUDE REGEX "/SDL2/?$")
list(REMOVE_DUPLICATES bp_sdl_dirs)
set(bp_sdl_headers SDL.h SDL_ttf.h SDL_mixer.h SDL_image.h)
foreach(dir ${bp_sdl_dirs})
    file(GLOB found RELATIVE ${dir} ${dir}/*.h)
    list(APPEND bp_sdl_headers ${found})
    # A multiarch system keeps a few of them under <triplet>/SDL2 as well.
    get_filename_component(parent ${dir} DIRECTORY)
    file(GLOB arch_found RELATIVE ${parent} ${parent}/*/SDL2/*.h)
    foreach(header ${arch_found})
        get_filename_component(name ${header} NAME)
        list(APPEND bp_sdl_headers ${name})
        list(APPEND bp_sdl_arch_headers ${header})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES bp_sdl_headers)
set(bp_no_sdl_text "#error \"only the SDL back end (src/engine/sdl) includes SDL; use the engine's interfaces\"\n")
foreach(header ${bp_sdl_headers})
    file(WRITE ${BP_ROOTS}/no-sdl/${header} "${bp_no_sdl_text}")
    file(WRITE ${BP_ROOTS}/no-sdl/SDL2/${header} "${bp_no_sdl_text}")
endforeach()
foreach(header ${bp_sdl_arch_headers})
    file(WRITE ${BP_ROOTS}/no-sdl/${header} "${bp_no_sdl_text}")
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
set(BP_NO_SDL_ROOT ${BP_ROOTS}/no-sdl)

# The folders of src/ in one order, bottom first: a folder includes only folders before it, so no two
# folders include each other, even within one layer. The game's part of it is BP_GAME_LAYER_* above.
# The build stops on an include that goes up this order, on one through "..", and on one that is not
# root-relative (cmake/IncludeRules.cmake).
set(BP_FOLDER_ORDER rules bots sim engine platform ${BP_GAME_DIRS})
string(REPLACE ";" "," bp_order_arg "${BP_FOLDER_ORDER}")
file(GLOB_RECURSE bp_checked_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h
    ${CMAKE_SOURCE_DIR}/src/*.hpp ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(bp_rules_args -DSRC=${CMAKE_SOURCE_DIR}/src -DORDER=${bp_order_arg})
set(BP_INCLUDE_RULES_COMMAND ${CMAKE_COMMAND} ${bp_rules_args} -P ${CMAKE_SOURCE_DIR}/cmake/IncludeRules.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/include-rules.stamp
    COMMAND ${CMAKE_COMMAND} ${bp_rules_args} -DSTAMP=${CMAKE_BINARY_DIR}/include-rules.stamp
        -P ${CMAKE_SOURCE_DIR}/cmake/IncludeRules.cmake
    DEPENDS ${bp_checked_sources} ${CMAKE_SOURCE_DIR}/cmake/IncludeRules.cmake
    COMMENT "Checking the include rules"
    VERBATIM)
add_custom_target(bp_include_rules DEPENDS ${CMAKE_BINARY_DIR}/include-rules.stamp)
