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
