# Warnings are on and must stay clean in our own code.
function(bp_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
        # g++ 12 reports false overlaps inside std::string at -O2 and above (its bug 105329).
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
        $<$<BOOL:${BP_WERROR}>:-Werror>)
endfunction()
