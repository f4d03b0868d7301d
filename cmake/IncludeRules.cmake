cmake_minimum_required(VERSION 3.25)
# The include rules the layers' roots cannot enforce on their own, over every file under SRC:
#  - no #include, quoted or angle-bracketed, goes through "..": a path such as
#    <gameplay/../engine/sdl/Painter.h> would walk out of a root into a folder the layer may not see;
#  - every quoted include names a path from one of the roots (a top folder of src/) and the file
#    exists there;
#  - folders include only folders below them in ORDER (bottom first), so no two folders include
#    each other, through any chain. Every top folder of src/ must be listed.
#   cmake -DSRC=<src> -DORDER=<folder,...> [-DSTAMP=<file>] -P IncludeRules.cmake
string(REPLACE "," ";" ORDER "${ORDER}")
set(rung 0)
foreach(folder ${ORDER})
    set(rung_${folder} ${rung})
    math(EXPR rung "${rung} + 1")
endforeach()

set(bad_dots "")
set(bad_roots "")
set(bad_order "")
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(folder ${top})
    if(IS_DIRECTORY ${SRC}/${folder} AND NOT DEFINED rung_${folder})
        string(APPEND bad_order "  src/${folder}/ is not in the folders' order\n")
    endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.cc ${SRC}/*.inc)
foreach(file ${files})
    string(REGEX REPLACE "/.*" "" from "${file}")
    file(STRINGS ${SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
            set(path "${CMAKE_MATCH_1}")
        else()
            continue()  # a macro-named include: nothing to read
        endif()
        if(path MATCHES "(^|/)\\.\\.(/|$)")
            string(APPEND bad_dots "  src/${file}: ${line}\n")
            continue()
        endif()
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
            continue()
        endif()
        string(REGEX REPLACE "/.*" "" to "${path}")
        if(NOT path MATCHES "/" OR NOT DEFINED rung_${to} OR NOT EXISTS ${SRC}/${path})
            string(APPEND bad_roots "  src/${file}: #include \"${path}\"\n")
        elseif(DEFINED rung_${from} AND rung_${to} GREATER rung_${from})
            string(APPEND bad_order "  src/${file}: #include \"${path}\" (${from}/ is below ${to}/)\n")
        endif()
    endforeach()
endforeach()

set(message "")
if(bad_dots)
    string(APPEND message "includes through \"..\" (they reach around the layers' include roots):\n${bad_dots}")
endif()
if(bad_roots)
    string(APPEND message "includes that are not root-relative (\"engine/...\", \"platform/...\", \"gameplay/...\"):\n${bad_roots}")
endif()
if(bad_order)
    string(APPEND message "includes that go up the folders' order (BP_FOLDER_ORDER in cmake/Layers.cmake; "
        "hand what a lower folder needs down to it as a function, or move the class down):\n${bad_order}")
endif()
if(message)
    message(FATAL_ERROR "${message}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
