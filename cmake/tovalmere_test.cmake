# GoogleTest is built from the source tree Debian's googletest package ships,
# so the native and the MinGW build use the same framework.
set(TOVALMERE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${TOVALMERE_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found at ${TOVALMERE_GTEST_SOURCE}; "
                      "install Debian's googletest package (scripts/test does)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${TOVALMERE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# tovalmere_test(NAME SOURCES...): one test program, run as one test, so that
# the Windows suite starts one Wine process per program rather than per case.
function(tovalmere_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tovalmere_testing tovalmere_core GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()
