# zoral_add_resources(<target> ENTRIES <type> <name> <file> [<type> <name> <file> ...])
#
# Carries files inside <target> as resources that FindResource/LoadResource find
# by the module's handle. Each entry is a resource type, a resource name and a
# file (relative to the current source folder). A type or name written as a
# decimal number becomes an integer id (like MAKEINTRESOURCE), anything else a
# text that FindResource compares case-insensitively:
#
#   zoral_add_resources(Shadework ENTRIES
#     REGISTRY  101 GPUDrivenTransitions.rgs
#     TYPELIB   1   Shadework.typelib          # text format: platform/com/TypeLibText.h
#     RT_RCDATA 201 shaders/effects.fx         # the text type "RT_RCDATA"
#     10        300 data.bin)                  # the integer type RT_RCDATA
#
# The files become a generated C++ source (a platform::ResourceEntry table and its
# ZORAL_MODULE_RESOURCES registration) added to the target, which must link the
# platform library; it is generated again whenever one of the files changes. Call
# it once per target, with all of the target's resources. The data keeps the files' bytes exactly; a NUL
# byte follows each resource in memory (not counted in its size) so that text
# resources can be read as C strings.
set(ZORAL_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/GenerateResources.cmake)

function(zoral_add_resources target)
  cmake_parse_arguments(ARG "" "" "ENTRIES" ${ARGN})
  get_target_property(already ${target} ZORAL_RESOURCES)
  if(already)
    message(FATAL_ERROR "zoral_add_resources(${target}): a target has one resource table; name every entry in one call")
  endif()
  set_target_properties(${target} PROPERTIES ZORAL_RESOURCES ON)
  list(LENGTH ARG_ENTRIES count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "zoral_add_resources(${target}): ENTRIES takes triples of <type> <name> <file>")
  endif()

  set(manifest_text "")
  set(files "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR n "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET ARG_ENTRIES ${i} type)
    list(GET ARG_ENTRIES ${n} name)
    list(GET ARG_ENTRIES ${f} file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    string(APPEND manifest_text "${type}\t${name}\t${file}\n")
    list(APPEND files "${file}")
  endforeach()

  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.manifest)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  # Written only when the list changes, so a new configure alone regenerates nothing.
  file(WRITE ${manifest}.new "${manifest_text}")
  file(COPY_FILE ${manifest}.new ${manifest} ONLY_IF_DIFFERENT)
  file(REMOVE ${manifest}.new)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${output} -P ${ZORAL_RESOURCE_GENERATOR}
    DEPENDS ${files} ${manifest} ${ZORAL_RESOURCE_GENERATOR}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
