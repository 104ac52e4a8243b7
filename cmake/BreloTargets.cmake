# Helpers that every module's CMakeLists uses.

# Writes a generated file only when its content changes: an unchanged file
# keeps its time, and what depends on it is not built again.
function(brelo_write_if_changed path content)
  file(WRITE ${path}.new "${content}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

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

# The virtual X display every screen test runs on. -noreset: Xvfb resets
# itself whenever its last client leaves, and a program that connects during
# that reset finds no display (Qt then aborts); tests that start one program
# after another would fail so on a busy machine.
set(BRELO_XVFB_SCREEN "-screen 0 1280x1024x24 -noreset")

# brelo_add_screen_tests(NAME <test> PROGRAM <test program target> [TIMEOUT <s>] [ENV ...]):
# the program on a virtual X display of its own, once plainly (<test>) and
# once with a 150 % scale factor (<test>_scaled); its pictures go to
# build/artifacts. Nothing is added where xvfb-run is missing.
function(brelo_add_screen_tests)
  cmake_parse_arguments(S "" "NAME;PROGRAM;TIMEOUT" "ENV" ${ARGN})
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 60)
  endif()
  set(_env "QT_QPA_PLATFORM=xcb;BRELO_BIN_DIR=${BRELO_BIN_DIR};BRELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "BRELO_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts" ${S_ENV})
  add_test(NAME ${S_NAME} COMMAND ${XVFB_RUN} -a -s "${BRELO_XVFB_SCREEN}"
    $<TARGET_FILE:${S_PROGRAM}> --gtest_color=no)
  set_tests_properties(${S_NAME} PROPERTIES TIMEOUT ${S_TIMEOUT} ENVIRONMENT "${_env}")
  add_test(NAME ${S_NAME}_scaled COMMAND ${XVFB_RUN} -a -s "${BRELO_XVFB_SCREEN}"
    $<TARGET_FILE:${S_PROGRAM}> --gtest_color=no)
  set_tests_properties(${S_NAME}_scaled PROPERTIES TIMEOUT ${S_TIMEOUT} ENVIRONMENT "QT_SCALE_FACTOR=1.5;${_env}")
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

# The platform layer's calls that hold process-wide state: message boxes,
# the shortenable sleep and the clock, debug output, the code page and the
# folders. A shared library carries its own copy of the platform layer but
# keeps these calls interposable, and every program exports its copy of
# them, so a process has one box handler, one sleep scale and one program
# folder however many libraries it loads.
set(BRELO_HOST_CALLS
  MessageBox SetMessageBoxHandler DefaultMessageBoxAnswer
  Sleep SetSleepScale SleepScale RequestedSleepMs TickCount PinTickCountForTests ScaledTickCount Now
  PinLocalTimeForTests
  DebugOutput SetDebugOutputSink
  SystemCodePage SetSystemCodePage CodePageToU16 U16ToCodePage AnsiToU16 U16ToAnsi IsValidUtf8
  ProgramFolder SetProgramFolderForTests ProgramFilePath BreloRoot RegistryRoot TraceFolder DocumentsFolder
  PrivateTempFolder MakeFolders JoinPath WriteFileAtomic ReadFile)
set(_host_patterns "")
foreach(_call ${BRELO_HOST_CALLS})
  # The demangled name and its arguments (or an ABI tag before them).
  string(APPEND _host_patterns "      brelo::${_call}?*;\n")
endforeach()
set(BRELO_HOST_CALL_PATTERNS "${_host_patterns}")
set(BRELO_HOST_CALL_LIST ${CMAKE_BINARY_DIR}/interfaces/host-calls.list)
brelo_write_if_changed(${BRELO_HOST_CALL_LIST} "{\n  extern \"C++\" {\n${_host_patterns}  };\n};\n")
# Every program exports its copy of the host calls (the plug-in hosts
# export everything).
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--dynamic-list=${BRELO_HOST_CALL_LIST}>")

# brelo_shared_interface(<target> [EXPORTS <C names or patterns...>]
#                        [CXX_EXPORTS <demangled patterns...>]
#                        [HOST_UNDEFINED <mangled names...>] [HIDE <names...>])
# A shared library links everything it calls (-z defs) and exports only its
# interface: the C entries and C++ names given, plus the platform's host
# calls. HOST_UNDEFINED names the few calls the library leaves to its host
# program on purpose; HIDE drops entries from the interface (the test
# variants that lack an entry). The declared interface is written to
# build/interfaces/<file name>.txt, which the shared_library_interfaces test
# holds every library of the program folder to.
function(brelo_shared_interface target)
  cmake_parse_arguments(I "" "" "EXPORTS;CXX_EXPORTS;HOST_UNDEFINED;HIDE" ${ARGN})
  set(script "{\n  global:\n")
  set(manifest "")
  foreach(e ${I_EXPORTS})
    string(APPEND script "    ${e};\n")
    string(APPEND manifest "c ${e}\n")
  endforeach()
  string(APPEND script "    extern \"C++\" {\n")
  foreach(e ${I_CXX_EXPORTS})
    string(REPLACE " " "?" _pattern "${e}")
    string(APPEND script "      ${_pattern};\n")
    string(APPEND manifest "cxx ${e}\n")
  endforeach()
  string(APPEND script "${BRELO_HOST_CALL_PATTERNS}    };\n  local:\n")
  foreach(h ${I_HIDE})
    string(APPEND script "    ${h};\n")
    string(APPEND manifest "hide ${h}\n")
  endforeach()
  string(APPEND script "    *;\n};\n")
  foreach(call ${BRELO_HOST_CALLS})
    string(APPEND manifest "host brelo::${call}\n")
  endforeach()
  foreach(u ${I_HOST_UNDEFINED})
    string(APPEND manifest "undefined ${u}\n")
  endforeach()
  set(script_file ${CMAKE_BINARY_DIR}/interfaces/${target}.map)
  brelo_write_if_changed(${script_file} "${script}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/interfaces/$<TARGET_FILE_NAME:${target}>.txt CONTENT "${manifest}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script_file})
  # The sanitizers' runtime lives in the program, not in the library.
  if(NOT BRELO_SANITIZE AND NOT BRELO_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
    foreach(u ${I_HOST_UNDEFINED})
      target_link_options(${target} PRIVATE "LINKER:--ignore-unresolved-symbol=${u}")
    endforeach()
  endif()
endfunction()
