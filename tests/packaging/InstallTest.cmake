# `cmake --install` into a scratch prefix: the files a desktop needs are there, and the installed game
# and server find their data from there, started from a folder that holds none.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P InstallTest.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
endif()

set(sizes 16 24 32 48 64 128 256 512)
set(expected bin/blockpuzzle bin/blockpuzzle-server bin/blockpuzzle-sim share/applications/blockpuzzle.desktop
    share/blockpuzzle/assets/scenes/classicgame.json share/blockpuzzle/assets/Configs/GameConfig.json
    share/blockpuzzle/assets/music/map1.wav share/blockpuzzle/assets/sounds/ui_click.wav
    share/blockpuzzle-server/data/server.json)
foreach(size ${sizes})
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/blockpuzzle.png)
endforeach()
foreach(f ${expected})
    if(NOT EXISTS ${prefix}/${f})
        message(SEND_ERROR "not installed: ${f}")
    endif()
endforeach()
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
# Nothing of the tests ships.
if(found MATCHES "demo|tests/|unit_tests")
    message(SEND_ERROR "test files installed: ${found}")
endif()

# Each icon is a PNG of its size (the width and height are the IHDR's first eight bytes).
foreach(size ${sizes})
    set(png ${prefix}/share/icons/hicolor/${size}x${size}/apps/blockpuzzle.png)
    if(EXISTS ${png})
        file(READ ${png} head LIMIT 24 HEX)
        math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${hex}" 2 -1 hex)
        string(LENGTH "${hex}" digits)
        while(digits LESS 8)
            string(PREPEND hex 0)
            math(EXPR digits "${digits} + 1")
        endwhile()
        string(TOLOWER "${hex}" hex)
        if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${hex}${hex}$")
            message(SEND_ERROR "icon ${size}: not a ${size} x ${size} PNG: ${head}")
        endif()
    endif()
endforeach()

# The menu entry launches the installed game and names the installed icon.
set(entry ${prefix}/share/applications/blockpuzzle.desktop)
if(EXISTS ${entry})
    file(READ ${entry} text)
    foreach(line "[Desktop Entry]" "Type=Application" "Name=Block Puzzle" "Exec=${prefix}/bin/blockpuzzle"
            "Icon=blockpuzzle" "Terminal=false")
        string(FIND "${text}" "${line}\n" at)
        if(at LESS 0)
            message(SEND_ERROR "blockpuzzle.desktop lacks the line \"${line}\":\n${text}")
        endif()
    endforeach()
    if(NOT text MATCHES "\nCategories=([^\n]*;)?Game;")
        message(SEND_ERROR "blockpuzzle.desktop is not in the Game category:\n${text}")
    endif()
    find_program(validate desktop-file-validate)
    if(validate)
        execute_process(COMMAND ${validate} ${entry} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
            message(SEND_ERROR "desktop-file-validate: ${out}")
        endif()
    else()
        message(STATUS "desktop-file-validate not found (scripts/deps.sh --recipes installs it): not validated")
    endif()
endif()

# Started from a folder with no assets, the installed game finds its own.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        ${prefix}/bin/blockpuzzle --headless --frames 5 --data-dir ${WORK}/data
    WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/data/prefs.sqlite3)
    message(SEND_ERROR "the installed game did not run (${rc}):\n${out}${err}")
endif()
# The installed server reads its configuration (an unusable address is only looked at after that).
execute_process(COMMAND ${prefix}/bin/blockpuzzle-server --address nowhere --db ${WORK}/server.sqlite3
    WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT "${out}${err}" MATCHES "not an IP address: nowhere")
    message(SEND_ERROR "the installed server did not load its configuration (${rc}):\n${out}${err}")
endif()
# The installed simulator plays the installed generator document.
execute_process(COMMAND ${prefix}/bin/blockpuzzle-sim --bot greedy --games 2 --max-moves 20 --threads 1 --json
    WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"games\":2,")
    message(SEND_ERROR "the installed simulator did not run (${rc}):\n${out}${err}")
endif()
