# Installs the build tree into a fresh prefix, checks what landed there, moves
# the tree elsewhere (an unpacked tarball must work wherever it lands) and
# builds and runs the consumer project against it.
# Inputs: BUILD_DIR WORK PROJECT_DIR GENERATOR MAKE_PROGRAM C_COMPILER C_FLAGS
#         READELF VERSION SOVERSION LIBDIR INCLUDEDIR BINDIR
#         TOOL (the tool's target name, empty when there is none)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/installed)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(lib ${prefix}/${LIBDIR})
expect_file(${prefix}/${INCLUDEDIR}/tovalmere.h)
expect_file(${lib}/libtovalmere.so.${VERSION})
foreach(link libtovalmere.so.${SOVERSION} libtovalmere.so)
  if(NOT IS_SYMLINK ${lib}/${link})
    message(FATAL_ERROR "not a link: ${lib}/${link}")
  endif()
endforeach()
run(${READELF} -d ${lib}/libtovalmere.so.${VERSION})
if(NOT out MATCHES "Library soname: \\[libtovalmere\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "soname is not libtovalmere.so.${SOVERSION}:\n${out}")
endif()
expect_file(${lib}/cmake/tovalmere/tovalmereConfig.cmake)
expect_file(${lib}/cmake/tovalmere/tovalmereConfigVersion.cmake)
expect_file(${lib}/pkgconfig/tovalmere.pc)
if(TOOL)
  run(${prefix}/${BINDIR}/tovalmere --version)
  if(NOT out MATCHES "tovalmere ${VERSION}")
    message(FATAL_ERROR "installed tool says:\n${out}")
  endif()
  # Its completions and manual page, where the shells and man look.
  expect_file(${prefix}/${DATADIR}/bash-completion/completions/tovalmere)
  expect_file(${prefix}/${DATADIR}/zsh/site-functions/_tovalmere)
  expect_file(${prefix}/${DATADIR}/fish/vendor_completions.d/tovalmere.fish)
  expect_file(${prefix}/${MANDIR}/man1/tovalmere.1)
endif()

set(moved ${WORK}/moved)
file(RENAME ${prefix} ${moved})

set(build ${WORK}/build)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${moved}/${LIBDIR}/pkgconfig
    ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" -DCMAKE_PREFIX_PATH=${moved}
    -DTOVALMERE_EXPECTED_VERSION=${VERSION})
run(${CMAKE_COMMAND} --build ${build})
foreach(program consumer_cmake consumer_pkgconfig)
  run(${build}/${program})
  if(NOT out MATCHES "consumer: linked and called")
    message(FATAL_ERROR "${program} printed:\n${out}")
  endif()
  message(STATUS "${program}: ${out}")
endforeach()
