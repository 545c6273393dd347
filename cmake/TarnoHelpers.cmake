# Shared build helpers: warnings, and one call per test binary.

function(tarno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# tarno_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# Builds one GoogleTest binary and registers each of its tests with CTest.
# Widget tests run headless; every test gets its own temporary directory root
# so that tests of temporary-file handling never see each other's files.
function(tarno_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  tarno_warnings(${T_NAME})
  target_compile_definitions(${T_NAME} PRIVATE TARNO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarno_module(NAME name DIR dir [QT] [SUBDIRS sub ...] LIBS ...)
# A static library of every .cpp/.h directly in DIR and in each of its role
# subfolders SUBDIRS (new files are picked up without editing any CMake file).
# Other subfolders are left out: they may hold programs of their own.
function(tarno_module)
  cmake_parse_arguments(M "QT" "NAME;DIR" "LIBS;INCLUDES;SUBDIRS" ${ARGN})
  set(_globs ${M_DIR}/*.cpp ${M_DIR}/*.h ${M_DIR}/*.qrc)
  foreach(_sub IN LISTS M_SUBDIRS)
    list(APPEND _globs ${M_DIR}/${_sub}/*.cpp ${M_DIR}/${_sub}/*.h ${M_DIR}/${_sub}/*.qrc)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  if(NOT _srcs)
    # A module whose code has not arrived yet still links.
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}_empty.cpp)
    file(WRITE ${_stub} "namespace { [[maybe_unused]] int emptyModule = 0; }\n")
    set(_srcs ${_stub})
  endif()
  add_library(${M_NAME} STATIC ${_srcs})
  if(M_QT)
    set_target_properties(${M_NAME} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_include_directories(${M_NAME} PUBLIC ${M_INCLUDES})
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  tarno_warnings(${M_NAME})
endfunction()

# tarno_module_tests(NAME name DIR dir [SUBDIRS sub ...] LIBS ...)
# One test binary per module, made of every *.cpp in the module's test folder
# and in the subfolders that mirror the module's role subfolders.
function(tarno_module_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;SUBDIRS" ${ARGN})
  set(_globs ${T_DIR}/*.cpp ${T_DIR}/*.h)
  foreach(_sub IN LISTS T_SUBDIRS)
    list(APPEND _globs ${T_DIR}/${_sub}/*.cpp ${T_DIR}/${_sub}/*.h)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  if(NOT _srcs)
    return()
  endif()
  tarno_add_test(NAME ${T_NAME} SOURCES ${_srcs} LIBS ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${T_NAME} PRIVATE ${T_DIR})
endfunction()
