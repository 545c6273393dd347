# The fuzz build compiles the readers, the page layout and the fuzz harnesses
# with clang, which rejects some C++20 that g++ takes (ranges views over a
# map, lambdas that capture a structured binding). So that the ordinary build
# fails on such code, and not a fuzz build weeks later, clang also reads the
# engine's, the platform's and the harnesses' sources here (the harnesses
# include the headers of the layers above): syntax only, so nothing is
# generated or linked twice, and again only when a source or a header it
# includes changes. A few minutes of one core on a fresh build.
option(TARNO_CLANG_CHECK "Check that clang compiles the sources of the fuzz build" ON)
find_program(TARNO_CLANGXX NAMES clang++-14 clang++)
if(TARNO_CLANG_CHECK AND NOT TARNO_CLANGXX AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "clang++ not found: the sources of the fuzz build are not checked with clang")
endif()

# tarno_clang_check(target): each .cpp of `target`, with its include folders
# and definitions, read by clang.
function(tarno_clang_check target)
  if(NOT TARNO_CLANG_CHECK OR NOT TARNO_CLANGXX OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  # The system folder stays where the compiler searches it by itself: named
  # with -I it comes before the C++ library's own, which then cannot find
  # the C headers it wraps.
  set(_includes
    "$<REMOVE_DUPLICATES:$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,^/usr/include/?$>>")
  set(_definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(_stamps)
  foreach(_src IN LISTS _srcs)
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH _src BASE_DIRECTORY ${_dir} OUTPUT_VARIABLE _abs)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    set(_stamp ${CMAKE_BINARY_DIR}/clang-check/${target}/${_rel}.ok)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${TARNO_CLANGXX} -std=c++20 -fsyntax-only -fPIC -w
        "$<$<BOOL:${_includes}>:-I$<JOIN:${_includes},;-I>>"
        "$<$<BOOL:${_definitions}>:-D$<JOIN:${_definitions},;-D>>"
        -MD -MF ${_stamp}.d -MT ${_stamp} ${_abs}
      COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
      DEPENDS ${_abs}
      DEPFILE ${_stamp}.d
      COMMENT "Checking ${_rel} with clang"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND _stamps ${_stamp})
  endforeach()
  add_custom_target(${target}_clang_check ALL DEPENDS ${_stamps})
endfunction()
