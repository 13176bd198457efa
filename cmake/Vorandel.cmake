# One library per source folder, made of every .cpp/.c in it; includes are written from
# the project root ("dsp/FftProcessObj16.h"), so a file's layer shows in its includes.
function(vorandel_folder_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One GoogleTest program per test folder, made of every .cpp in it. SERIAL: its tests run
# alone (they drive the shared X display's pointer and keyboard). SERIAL_TESTS: a gtest filter
# (patterns joined by ":") of only those of its tests that do; they run alone, the others as usual.
function(vorandel_test_folder name)
  cmake_parse_arguments(A "SERIAL" "SERIAL_TESTS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VORANDEL_PLUGIN_PATH="${VORANDEL_PLUGIN_PATH}"
    VORANDEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORANDEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name} RUN_SERIAL TRUE)
  elseif(A_SERIAL_TESTS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${A_SERIAL_TESTS}" PROPERTIES LABELS ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${A_SERIAL_TESTS}" TEST_LIST ${name}_SERIAL
                         PROPERTIES LABELS ${name} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
