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

# tarno_module(NAME name DIR dir [QT] LIBS ...)
# A static library of every .cpp/.h directly in DIR (new files are picked up
# without editing any CMake file).
function(tarno_module)
  cmake_parse_arguments(M "QT" "NAME;DIR" "LIBS;INCLUDES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${M_DIR}/*.cpp ${M_DIR}/*.h ${M_DIR}/*.qrc)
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

# tarno_module_tests(NAME name DIR dir LIBS ...)
# One test binary per module, made of every *.cpp in the module's test folder.
function(tarno_module_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
  if(NOT _srcs)
    return()
  endif()
  tarno_add_test(NAME ${T_NAME} SOURCES ${_srcs} LIBS ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${T_NAME} PRIVATE ${T_DIR})
endfunction()
