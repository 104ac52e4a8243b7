# brelo_standin(TARGET <t> OUTPUT <name> SOURCES <files...> EXPORTS <entry patterns...>
#               VARIANTS <variant>=<symbol>[,<symbol>...] ...)
# Builds a stand-in printer library <name>.so in the program folder, and one
# test variant per VARIANTS item in build/tests/standins/<name>_<variant>.so
# that lacks the named exports (hidden by a linker version script), so tests
# can prove how the binders treat missing entries.
function(brelo_standin)
  cmake_parse_arguments(S "" "TARGET;OUTPUT" "SOURCES;EXPORTS;VARIANTS" ${ARGN})
  add_library(${S_TARGET}_objs OBJECT ${S_SOURCES})
  target_link_libraries(${S_TARGET}_objs PUBLIC brelo_vprinter)
  brelo_warnings(${S_TARGET}_objs)
  # Unique symbols would keep the library mapped after its last unload.
  target_compile_options(${S_TARGET}_objs PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

  add_library(${S_TARGET} SHARED $<TARGET_OBJECTS:${S_TARGET}_objs>)
  # Its own copy of the platform layer, not the printer's.
  target_link_libraries(${S_TARGET} PRIVATE brelo_platform brelo_vprinter)
  set_target_properties(${S_TARGET} PROPERTIES OUTPUT_NAME ${S_OUTPUT} PREFIX "" BUILD_RPATH "$ORIGIN")
  brelo_shared_interface(${S_TARGET} EXPORTS ${S_EXPORTS})

  if(NOT TARGET brelo_standin_variants)
    add_custom_target(brelo_standin_variants)
  endif()
  foreach(v ${S_VARIANTS})
    string(REPLACE "=" ";" parts "${v}")
    list(GET parts 0 vname)
    list(GET parts 1 symbols)
    string(REPLACE "," ";" symbols "${symbols}")
    set(vt ${S_TARGET}_${vname})
    add_library(${vt} SHARED $<TARGET_OBJECTS:${S_TARGET}_objs>)
    target_link_libraries(${vt} PRIVATE brelo_platform brelo_vprinter)
    brelo_shared_interface(${vt} EXPORTS ${S_EXPORTS} HIDE ${symbols})
    set_target_properties(${vt} PROPERTIES OUTPUT_NAME ${S_OUTPUT}_${vname} PREFIX ""
      LIBRARY_OUTPUT_DIRECTORY ${BRELO_TEST_BIN_DIR}/standins)
    add_dependencies(brelo_standin_variants ${vt})
  endforeach()
endfunction()
