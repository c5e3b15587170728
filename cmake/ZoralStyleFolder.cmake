# zoral_add_style_folder(<module target> MANIFEST <file>)
#
# Writes the folder of a style module at build time: make_style_folder
# (styles/tools/) turns the manifest (styles/PlaysetN/folder.json) into the
# folder <target>/ beside the module file, and the module depends on it, so
# building the module brings its folder up to date.
function(zoral_add_style_folder target)
  cmake_parse_arguments(ARG "" "MANIFEST" "" ${ARGN})
  if(NOT TARGET ${target} OR NOT ARG_MANIFEST)
    message(FATAL_ERROR "zoral_add_style_folder(${target}): needs a module target and MANIFEST <file>")
  endif()
  zoral_style_folder_target(${target}_folder ${ARG_MANIFEST} $<TARGET_FILE_DIR:${target}>/${target})
  add_dependencies(${target} ${target}_folder)
endfunction()

# zoral_style_folder_target(<name> <manifest> <folder>)
#
# The custom target <name> writes <folder> from <manifest>, again whenever the
# generator, the manifest or a text-style source it names changes.
function(zoral_style_folder_target name manifest folder)
  get_filename_component(manifest ${manifest} ABSOLUTE)
  get_filename_component(manifest_dir ${manifest} DIRECTORY)

  # The text-style sources the manifest names; a changed manifest configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(READ ${manifest} json)
  set(sources)
  string(JSON count ERROR_VARIABLE missing LENGTH "${json}" textStyles)
  if(NOT missing AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON source GET "${json}" textStyles ${i} source)
      list(APPEND sources ${manifest_dir}/${source})
    endforeach()
  endif()

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND make_style_folder ${manifest} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS make_style_folder ${manifest} ${sources}
    COMMENT "Writing the style folder ${folder}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
endfunction()
