# brelo_standin(TARGET <t> OUTPUT <name> SOURCES <files...>
#               VARIANTS <variant>=<symbol>[,<symbol>...] ...)
# Builds a stand-in printer library <name>.so in the program folder, and one
# test variant per VARIANTS item in build/tests/standins/<name>_<variant>.so
# that lacks the named exports (hidden by a linker version script), so tests
# can prove how the binders treat missing entries.
function(brelo_standin)
  cmake_parse_arguments(S "" "TARGET;OUTPUT" "SOURCES;VARIANTS" ${ARGN})
  add_library(${S_TARGET}_objs OBJECT ${S_SOURCES})
  target_link_libraries(${S_TARGET}_objs PUBLIC brelo_vprinter)
  brelo_warnings(${S_TARGET}_objs)
  # Unique symbols would keep the library mapped after its last unload.
  target_compile_options(${S_TARGET}_objs PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

  add_library(${S_TARGET} SHARED $<TARGET_OBJECTS:${S_TARGET}_objs>)
  target_link_libraries(${S_TARGET} PRIVATE brelo_vprinter)
  set_target_properties(${S_TARGET} PROPERTIES OUTPUT_NAME ${S_OUTPUT} PREFIX "" BUILD_RPATH "$ORIGIN")

  if(NOT TARGET brelo_standin_variants)
    add_custom_target(brelo_standin_variants)
  endif()
  foreach(v ${S_VARIANTS})
    string(REPLACE "=" ";" parts "${v}")
    list(GET parts 0 vname)
    list(GET parts 1 symbols)
    string(REPLACE "," ";" symbols "${symbols}")
    set(script "{\n  global: *;\n  local:\n")
    foreach(sym ${symbols})
      string(APPEND script "    ${sym};\n")
    endforeach()
    string(APPEND script "};\n")
    set(script_file ${CMAKE_CURRENT_BINARY_DIR}/${S_OUTPUT}_${vname}.map)
    file(WRITE ${script_file} "${script}")
    set(vt ${S_TARGET}_${vname})
    add_library(${vt} SHARED $<TARGET_OBJECTS:${S_TARGET}_objs>)
    target_link_libraries(${vt} PRIVATE brelo_vprinter)
    target_link_options(${vt} PRIVATE "LINKER:--version-script=${script_file}")
    set_target_properties(${vt} PROPERTIES OUTPUT_NAME ${S_OUTPUT}_${vname} PREFIX ""
      LIBRARY_OUTPUT_DIRECTORY ${BRELO_TEST_BIN_DIR}/standins LINK_DEPENDS ${script_file})
    add_dependencies(brelo_standin_variants ${vt})
  endforeach()
endfunction()
