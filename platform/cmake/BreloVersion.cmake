# brelo_embed_version(<target>
#     [FILE_VERSION a.b.c.d] [PRODUCT_VERSION a.b.c.d]
#     [TRANSLATION <lang hex4> <codepage hex4>]...
#     [TABLE <key hex8>]                    starts a string table (default 040904b0)
#     [VALUE "<Name>=<text>"]...            a value of the current table
#     [COMMENTS t] [COMPANY_NAME t] [FILE_DESCRIPTION t] [FILE_VERSION_TEXT t]
#     [INTERNAL_NAME t] [LEGAL_COPYRIGHT t] [TRADEMARK t] [ORIGINAL_FILENAME t]
#     [PRIVATE_BUILD t] [PRODUCT_NAME t] [PRODUCT_VERSION_TEXT t] [SPECIAL_BUILD t])
#
# Puts a version block (platform/VersionBlock.h) into the program or library
# <target>, read back with brelo::ReadVersionBlock. The version numbers
# default to the project version; without TRANSLATION the table keys give
# the translation list; the first table gets FileVersion and ProductVersion
# texts from the numbers unless they are given.
function(brelo_embed_version target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_version_block.py)
  set(names COMMENTS Comments COMPANY_NAME CompanyName FILE_DESCRIPTION FileDescription
            FILE_VERSION_TEXT FileVersion INTERNAL_NAME InternalName LEGAL_COPYRIGHT LegalCopyright
            TRADEMARK TradeMark ORIGINAL_FILENAME OriginalFilename PRIVATE_BUILD PrivateBuild
            PRODUCT_NAME ProductName PRODUCT_VERSION_TEXT ProductVersion SPECIAL_BUILD SpecialBuild)
  set(version "${PROJECT_VERSION}")
  if(NOT version)
    set(version 1.0.0.0)
  endif()
  set(file_version "${version}")
  set(product_version "")
  set(lines "")
  # ARGV<n> keeps empty texts, which ${ARGN} would drop.
  set(n ${ARGC})
  set(i 1)
  while(i LESS n)
    set(kw "${ARGV${i}}")
    math(EXPR j "${i} + 1")
    if(j LESS n)
      set(v1 "${ARGV${j}}")
    else()
      message(FATAL_ERROR "brelo_embed_version(${target}): ${kw} needs a value")
    endif()
    list(FIND names ${kw} at)
    if(kw STREQUAL "FILE_VERSION")
      set(file_version "${v1}")
      set(i ${j})
    elseif(kw STREQUAL "PRODUCT_VERSION")
      set(product_version "${v1}")
      set(i ${j})
    elseif(kw STREQUAL "TRANSLATION")
      math(EXPR k "${i} + 2")
      set(v2 "${ARGV${k}}")
      string(APPEND lines "TRANSLATION ${v1} ${v2}\n")
      set(i ${k})
    elseif(kw STREQUAL "TABLE")
      string(APPEND lines "TABLE ${v1}\n")
      set(i ${j})
    elseif(kw STREQUAL "VALUE")
      string(APPEND lines "VALUE ${v1}\n")
      set(i ${j})
    elseif(at GREATER_EQUAL 0 AND at LESS 24)
      math(EXPR even "${at} % 2")
      if(NOT even EQUAL 0)
        message(FATAL_ERROR "brelo_embed_version(${target}): unknown keyword ${kw}")
      endif()
      math(EXPR name_at "${at} + 1")
      list(GET names ${name_at} value_name)
      string(APPEND lines "VALUE ${value_name}=${v1}\n")
      set(i ${j})
    else()
      message(FATAL_ERROR "brelo_embed_version(${target}): unknown keyword ${kw}")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  if(NOT product_version)
    set(product_version "${file_version}")
  endif()
  set(desc "FILE_VERSION ${file_version}\nPRODUCT_VERSION ${product_version}\n${lines}")

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/version_block)
  set(desc_file ${dir}/${target}.version.txt)
  set(cpp_file ${dir}/${target}_version_block.cpp)
  file(MAKE_DIRECTORY ${dir})
  # Written only when changed, so an unchanged block rebuilds nothing.
  brelo_write_if_changed(${desc_file} "${desc}")
  add_custom_command(OUTPUT ${cpp_file}
    COMMAND ${PYTHON3} ${script} ${desc_file} ${cpp_file}
    DEPENDS ${desc_file} ${script}
    COMMENT "Version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp_file})
endfunction()
