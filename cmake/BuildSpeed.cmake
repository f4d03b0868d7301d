# What makes the build quicker without changing what it builds.

# lld links the sanitizer build's large test and server binaries in a fraction of the default
# linker's time. Without it (BP_LLD=OFF, or a compiler that cannot use it) the default linker is used.
option(BP_LLD "Link with lld where the compiler can" ON)
if(BP_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld BP_HAVE_LLD)
    if(BP_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# bp_precompile(<target> <header>...): the heavy third-party and standard headers every file of the
# target parses, parsed once. Only headers the target may include anyway: a precompiled header must
# not let a layer see anything above it (cmake/Layers.cmake), so no header of ours goes in.
function(bp_precompile target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# What every file of the engine, the platform and the game parses through engine/Json.h and
# engine/Log.h.
set(BP_ENGINE_PCH <nlohmann/json.hpp> <fmt/format.h> <algorithm> <functional> <map> <memory> <optional>
    <string> <unordered_map> <vector>)

# bp_unity(<target>): the target's files compiled a batch to one unit, so the headers and templates
# they share are parsed and generated once per batch rather than once per file. Files of one batch
# share one anonymous namespace: their helpers need names of their own.
option(BP_UNITY "Compile the test programs' files in batches" ON)
set(BP_UNITY_BATCH 8 CACHE STRING "Files per unit of a batched build")
function(bp_unity target)
    if(BP_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BP_UNITY_BATCH})
    endif()
endfunction()

# The sanitizer build's programs are position-dependent. Its coverage tables hold a pointer for each
# block of code, and a position-independent program relocates every one of them (some six million in
# the unit tests) each time it starts: a good part of a short test's process. The Release build, the
# one players get, stays position-independent.
if(BP_SANITIZE)
    add_link_options(-no-pie)
endif()
