# Fuzz targets. With FOLIOSET_FUZZ=ON (clang, together with
# FOLIOSET_SANITIZE=ON) each target is a libFuzzer program fuzz_<name>;
# otherwise each becomes replay_<name>, which runs the kept seed corpus and
# the inputs of past findings as part of the test suite.
option(FOLIOSET_FUZZ "Build the libFuzzer targets (clang)" OFF)

set(FOLIOSET_FUZZ_TARGETS
    options control_file def_file ascii_record dbase picture_format column_ranges labels
    whole_run charset display_text delimited_layout)

if(FOLIOSET_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FOLIOSET_FUZZ needs clang (CXX=clang++)")
  endif()
  if(NOT FOLIOSET_SANITIZE)
    message(FATAL_ERROR "FOLIOSET_FUZZ needs FOLIOSET_SANITIZE=ON")
  endif()
  # Coverage for the fuzzer in the code under test; the runtime comes with
  # the fuzz programs.
  foreach(library ${FOLIOSET_LIBRARIES})
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  foreach(name ${FOLIOSET_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cc)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE folioset_driver folioset_testkit)
  endforeach()
elseif(BUILD_TESTING)
  foreach(name ${FOLIOSET_FUZZ_TARGETS})
    add_executable(replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cc
                                  ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cc)
    target_include_directories(replay_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(replay_${name} PRIVATE folioset_driver folioset_testkit)
    add_test(NAME fuzz_replay_${name}
             COMMAND replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}
                                    ${CMAKE_SOURCE_DIR}/fuzz/regressions/${name})
  endforeach()
endif()
