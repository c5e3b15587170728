# zoral_renderer_sources(<files...>)
#
# The software renderer's inner files and the shader twins (users of
# platform/d3dx9/hlsl.h) are optimised in every build type, so that tests
# render in reasonable time under the sanitizers, which stay on. Floating-point
# contraction is off everywhere they are compiled, so no path gains a fused
# multiply-add that another lacks.
function(zoral_renderer_sources)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_OPTIONS "-O2;-ffp-contract=off")
endfunction()

# zoral_lane_sources(<files...>)
#
# Renderer sources with pixel programs over lanes (platform/d3dx9/hlsl.h):
# each is compiled for every instruction set with every call inlined into a
# few huge functions, by far the slowest files of the build. The sanitizer
# builds optimise them at -O1, where the sanitizers work as well and the tests
# still render quickly (no level changes a floating-point result: contraction
# is off and nothing is approximated). No build tracks variable locations
# through those functions for the debugger: with GCC that alone took two
# fifths of their compile time.
function(zoral_lane_sources)
  set(options -O2 -ffp-contract=off)
  if(ZORAL_SANITIZE OR ZORAL_TSAN)
    set(options -O1 -ffp-contract=off)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND options -fno-var-tracking)
  endif()
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
