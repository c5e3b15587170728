# zoral_add_fuzzer(<name> SOURCE <file_fuzz.cpp> [LIBRARIES <libs...>]
#                  [SEEDS <dirs...>] [DEPENDS <targets...>])
#
# A fuzz harness defines LLVMFuzzerTestOneInput (and may define
# LLVMFuzzerInitialize). It is built twice:
#  - always, as <name>_seeds: the harness linked to a small driver that runs it
#    once on every file of its seed folders; ctest runs it as the test
#    fuzz.<name>, so every build (the sanitizer build of CI included) replays
#    the seeds;
#  - when ZORAL_FUZZ is on (clang only, see scripts/fuzz), as <name>_fuzz, a
#    libFuzzer binary.
# SEEDS are folders of small files, in the source tree or made by the build
# (then name the targets that make them in DEPENDS).
set(ZORAL_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/ReplaySeeds.cpp)
define_property(GLOBAL PROPERTY ZORAL_FUZZERS BRIEF_DOCS "fuzz harnesses" FULL_DOCS "name=seed folders")

function(zoral_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBRARIES;SEEDS;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCE)
    message(FATAL_ERROR "zoral_add_fuzzer(${name}): SOURCE is required")
  endif()

  add_executable(${name}_seeds ${ARG_SOURCE} ${ZORAL_FUZZ_DRIVER})
  target_include_directories(${name}_seeds PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_seeds PRIVATE ${ARG_LIBRARIES})
  if(ARG_DEPENDS)
    add_dependencies(${name}_seeds ${ARG_DEPENDS})
  endif()
  if(ZORAL_TESTS)
    add_test(NAME fuzz.${name} COMMAND ${name}_seeds ${ARG_SEEDS})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
  endif()

  if(ZORAL_FUZZ)
    add_executable(${name}_fuzz ${ARG_SOURCE})
    target_include_directories(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_LIBRARIES})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    if(ARG_DEPENDS)
      add_dependencies(${name}_fuzz ${ARG_DEPENDS})
    endif()
    add_dependencies(fuzzers ${name}_fuzz)
  endif()

  # scripts/fuzz reads this list: one line per harness, its name, its binary and
  # its seed folders.
  string(REPLACE ";" " " seeds "${ARG_SEEDS}")
  set_property(GLOBAL APPEND PROPERTY ZORAL_FUZZERS "${name} $<TARGET_FILE:${name}_seeds> ${seeds}")
endfunction()

# zoral_scrambled_seeds(<target> <plain folder> <output folder>)
#
# The scrambled form of every .xml seed of the plain folder, made with
# scramble_xml as the style folders keep their text styles, in the output
# folder; the target <target> makes them.
function(zoral_scrambled_seeds target plain output)
  file(GLOB seeds CONFIGURE_DEPENDS ${plain}/*.xml)
  set(scrambled)
  foreach(seed ${seeds})
    get_filename_component(name ${seed} NAME)
    add_custom_command(OUTPUT ${output}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output}
      COMMAND scramble_xml ${seed} ${output}/${name}
      DEPENDS scramble_xml ${seed}
      VERBATIM)
    list(APPEND scrambled ${output}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${scrambled})
endfunction()

# Writes the list of harnesses for scripts/fuzz; called once at the end of the
# top-level CMakeLists.txt.
function(zoral_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY ZORAL_FUZZERS)
  string(REPLACE ";" "\n" text "${fuzzers}")
  if(ZORAL_FUZZ)
    # The libFuzzer binary sits beside the seed driver.
    string(REPLACE "_seeds>" "_fuzz>" text "${text}")
  endif()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzzers.txt CONTENT "${text}\n")
endfunction()
