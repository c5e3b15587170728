# zoral_add_module(<name> SOURCES ... [LIBRARIES ...])
#
# Builds a COM in-process server as a shared library named <name>.so (no "lib"
# prefix: the base name is the module's own name). Only the Dll* entry points are
# exported; all other symbols are hidden so that every module keeps its own copy
# of module-wide state, as separate DLLs do.
function(zoral_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map"
    "LINKER:-Bsymbolic"
    "LINKER:--no-undefined")
endfunction()
