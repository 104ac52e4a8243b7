# Helpers that every module's CMakeLists uses.

# Warnings for our own code; outside headers come in as system headers.
function(brelo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# brelo_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [QT] [LABELS ...])
# Builds a gtest program under build/tests and registers it with ctest.
# QT selects the main that creates an offscreen QApplication.
function(brelo_add_test)
  cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BRELO_TEST_BIN_DIR})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE brelo_testing_qt_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE brelo_testing_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  brelo_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  # The shared fixtures beside the source tree; elsewhere (a work tree in a
  # sub-folder) the test finds them itself (testing FindTestFolders).
  set(_shared "")
  if(EXISTS ${CMAKE_SOURCE_DIR}/../shared)
    set(_shared ";BRELO_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRELO_BIN_DIR=${BRELO_BIN_DIR};BRELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}${_shared}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# brelo_add_benchmark(NAME <name> SOURCES <files...> [LIBS ...]): not run by ctest.
function(brelo_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order: each is one deliverable.
function(brelo_add_deliverables)
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# brelo_plugin_host(<target>): a program that loads encoding plug-ins
# exports its symbols, so the plug-ins' calls into the platform layer
# (message boxes, the shortenable sleep, the clock, the folders) reach the
# program's own copy and its installed handlers.
function(brelo_plugin_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
