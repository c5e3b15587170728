# zoral_add_style_module(<target>
#   MODULE <name>                    the module's name: ProgIDs, type library, version block
#   STYLE <class> <clsid>            the style class (registrar script 101)
#   TEXT <class> <clsid>             the text class (registrar script 102)
#   LIBID <libid>
#   SOURCES <files...> [LIBRARIES <libs...>])
#
# Builds a style module <target>.so on the engine's module frame
# (engine/frame/StyleModule.h): a COM server exporting only the Dll* entry points,
# linked with the engine. From the names and ids it generates, and carries as
# resources, the two registrar scripts, the type library (TYPELIB 1), the version
# block (RT_VERSION 1, "key = value" lines) and the module name (string 100),
# and a header StyleModuleIds.h for the module's sources with CLSID_<style>,
# CLSID_<text> and LIBID_<NAME>Lib. The style folder <target>/ is made beside
# the module. Ids are written as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
set(ZORAL_STYLE_FRAME_DIR ${CMAKE_CURRENT_LIST_DIR}/../engine/frame)

# The registrar script of one class: the class ids' text as given, except under
# the version-dependent ProgID, which carries it in lower case.
function(zoral_style_class_script output module class clsid typelib category)
  set(MODULE ${module})
  set(CLASS ${class})
  set(CLSID ${clsid})
  string(TOLOWER "${clsid}" CLSID_LOWER)
  set(TYPELIB ${typelib})
  set(CATEGORY ${category})
  configure_file(${ZORAL_STYLE_FRAME_DIR}/ClassScript.rgs.in ${output} @ONLY)
endfunction()

function(zoral_add_style_module target)
  cmake_parse_arguments(ARG "" "MODULE;LIBID" "STYLE;TEXT;SOURCES;LIBRARIES" ${ARGN})
  list(LENGTH ARG_STYLE style_args)
  list(LENGTH ARG_TEXT text_args)
  if(NOT ARG_MODULE OR NOT ARG_LIBID OR NOT style_args EQUAL 2 OR NOT text_args EQUAL 2 OR NOT ARG_SOURCES)
    message(FATAL_ERROR "zoral_add_style_module(${target}): needs MODULE, STYLE <class> <clsid>, "
                        "TEXT <class> <clsid>, LIBID and SOURCES")
  endif()
  set(MODULE ${ARG_MODULE})
  list(GET ARG_STYLE 0 STYLE_CLASS)
  list(GET ARG_STYLE 1 STYLE_CLSID)
  list(GET ARG_TEXT 0 TEXT_CLASS)
  list(GET ARG_TEXT 1 TEXT_CLSID)
  set(LIBID ${ARG_LIBID})
  string(TOUPPER "${MODULE}" module_upper)
  set(LIBRARY "${module_upper}Lib")

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_frame)
  zoral_style_class_script(${out}/StyleClass.rgs ${MODULE} ${STYLE_CLASS} ${STYLE_CLSID} "{}"
                           "{390F9E99-171D-4A3B-A185-A0E495BA86D0}")
  zoral_style_class_script(${out}/TextClass.rgs ${MODULE} ${TEXT_CLASS} ${TEXT_CLSID} ${LIBID}
                           "{FD8ABB6D-B549-4a66-94A9-3C360CD70490}")
  configure_file(${ZORAL_STYLE_FRAME_DIR}/TypeLibrary.typelib.in ${out}/TypeLibrary.typelib @ONLY)
  configure_file(${ZORAL_STYLE_FRAME_DIR}/VersionBlock.txt.in ${out}/VersionBlock.txt @ONLY)
  configure_file(${ZORAL_STYLE_FRAME_DIR}/StyleModuleIds.h.in ${out}/StyleModuleIds.h @ONLY)
  file(CONFIGURE OUTPUT ${out}/ModuleName.txt CONTENT "@MODULE@" @ONLY)

  zoral_add_module(${target} SOURCES ${ARG_SOURCES} LIBRARIES engine ${ARG_LIBRARIES})
  target_include_directories(${target} PRIVATE ${out})
  zoral_add_resources(${target} ENTRIES
    REGISTRY 101 ${out}/StyleClass.rgs
    REGISTRY 102 ${out}/TextClass.rgs
    TYPELIB 1 ${out}/TypeLibrary.typelib
    16 1 ${out}/VersionBlock.txt
    6 100 ${out}/ModuleName.txt)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${target}
    VERBATIM)
endfunction()
