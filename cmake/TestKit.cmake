# The headless test driver and the demo scene's components: linked into the tests and benchmarks,
# never into the game. The demo scene reads the game's built assets with tests/assets laid over them.
file(GLOB_RECURSE BP_TESTKIT_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/support/Driver.cpp ${CMAKE_SOURCE_DIR}/tests/support/demo/*.cpp)
add_library(bp_testkit OBJECT ${BP_TESTKIT_SOURCES})
target_include_directories(bp_testkit PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bp_testkit PUBLIC bp_engine)
set(BP_DEMO_ASSETS ${CMAKE_BINARY_DIR}/demo-assets)
target_compile_definitions(bp_testkit PUBLIC BP_DEMO_ASSETS="${BP_DEMO_ASSETS}")
bp_warnings(bp_testkit)

add_custom_target(bp_demo_assets
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/assets ${BP_DEMO_ASSETS}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/tests/assets ${BP_DEMO_ASSETS}
    COMMENT "Copying the demo scene's assets")
add_dependencies(bp_demo_assets bp_assets)
