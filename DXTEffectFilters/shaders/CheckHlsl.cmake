# cmake -DLISTER=<fx_entry_points> -DVALIDATOR=<glslangValidator> -DSOURCE=<file.fx> -P CheckHlsl.cmake
#
# Compiles every function a pass of the effect source compiles with glslang's
# HLSL front end, the effect-only syntax left out by __GLSLANG__. Fails on a
# non-zero exit and on any ERROR or WARNING line: glslang exits 0 with only a
# warning when an entry point does not exist.
if(NOT VALIDATOR)
  message(FATAL_ERROR "glslangValidator not found: scripts/setup installs glslang-tools")
endif()
execute_process(COMMAND ${LISTER} ${SOURCE} OUTPUT_VARIABLE entries RESULT_VARIABLE listed ERROR_VARIABLE why)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: the structure reader refuses it: ${why}")
endif()
string(REPLACE "\n" ";" entries "${entries}")
set(count 0)
foreach(entry ${entries})
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 stage)
  list(GET parts 1 name)
  execute_process(
    COMMAND ${VALIDATOR} -D -D__GLSLANG__ --hlsl-dx9-compatible -V -o /dev/null -S ${stage} -e ${name} ${SOURCE}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR "${out}${err}" MATCHES "ERROR|WARNING")
    message(FATAL_ERROR "${name} (${stage}) of ${SOURCE} does not compile:\n${out}${err}")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: no compiled function")
endif()
message(STATUS "${count} entry points of ${SOURCE} compile")
