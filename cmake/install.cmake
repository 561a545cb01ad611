# Install rules. Linux: the header, libtovalmere.so with its soname links, the
# tool with its shell completions and manual page, a CMake package (find_package(tovalmere) gives tovalmere::tovalmere)
# and a pkg-config file, all relocatable. Windows: Tovalmere.dll, the tool,
# the header, the .def file and import libraries made from it.
include(GNUInstallDirs)

set(TOVALMERE_DEF_FILE ${PROJECT_SOURCE_DIR}/src/exports/tovalmere.def)

# The tool: the executable built in tools/ (OUTPUT_NAME tovalmere), if any.
set(TOVALMERE_TOOL_TARGET "")
foreach(candidate tovalmere_cli tovalmere_tool)
  if(TARGET ${candidate} AND NOT TOVALMERE_TOOL_TARGET)
    get_target_property(type ${candidate} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(TOVALMERE_TOOL_TARGET ${candidate})
    endif()
  endif()
endforeach()

if(WIN32)
  # The linker's own import library cannot be used: --kill-at strips the
  # @bytes from its symbols too, so a stdcall caller's _AddMessage@28 would
  # not resolve. dlltool -k keeps the decorated symbols and imports the
  # undecorated names.
  set(TOVALMERE_MINGW_IMPLIB ${PROJECT_BINARY_DIR}/libtovalmere.dll.a)
  add_custom_command(OUTPUT ${TOVALMERE_MINGW_IMPLIB}
    COMMAND ${CMAKE_DLLTOOL} -k -D Tovalmere.dll -d ${TOVALMERE_DEF_FILE}
            -l ${TOVALMERE_MINGW_IMPLIB}
    DEPENDS ${TOVALMERE_DEF_FILE}
    COMMENT "Import library for MinGW from tovalmere.def")
  # For MSVC-style linkers: llvm-dlltool writes the short import format that
  # lib.exe writes. Without it the MinGW library serves; link.exe reads that
  # format as well.
  find_program(TOVALMERE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16
               llvm-dlltool-15 llvm-dlltool-14)
  set(TOVALMERE_MSVC_IMPLIB ${PROJECT_BINARY_DIR}/Tovalmere.lib)
  if(TOVALMERE_LLVM_DLLTOOL)
    add_custom_command(OUTPUT ${TOVALMERE_MSVC_IMPLIB}
      COMMAND ${TOVALMERE_LLVM_DLLTOOL} -m i386 -k -D Tovalmere.dll
              -d ${TOVALMERE_DEF_FILE} -l ${TOVALMERE_MSVC_IMPLIB}
      DEPENDS ${TOVALMERE_DEF_FILE}
      COMMENT "Import library for MSVC-style linkers from tovalmere.def")
  else()
    add_custom_command(OUTPUT ${TOVALMERE_MSVC_IMPLIB}
      COMMAND ${CMAKE_COMMAND} -E copy ${TOVALMERE_MINGW_IMPLIB} ${TOVALMERE_MSVC_IMPLIB}
      DEPENDS ${TOVALMERE_MINGW_IMPLIB})
  endif()
  add_custom_target(tovalmere_import_libs ALL
    DEPENDS ${TOVALMERE_MINGW_IMPLIB} ${TOVALMERE_MSVC_IMPLIB})
endif()

if(NOT TOVALMERE_INSTALL)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/tovalmere.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TOVALMERE_TOOL_TARGET)
  install(TARGETS ${TOVALMERE_TOOL_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tovalmere_shell_files)
  # Where bash-completion, zsh, fish and man look for them.
  set(shell_files ${PROJECT_BINARY_DIR}/tools/tovalmere/share)
  install(FILES ${shell_files}/tovalmere.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME tovalmere)
  install(FILES ${shell_files}/_tovalmere
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${shell_files}/tovalmere.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  install(FILES ${shell_files}/tovalmere.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(WIN32)
  # The linker's import library (see above) stays out of the tree.
  install(TARGETS tovalmere
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT unused EXCLUDE_FROM_ALL)
  install(FILES ${TOVALMERE_MINGW_IMPLIB} ${TOVALMERE_MSVC_IMPLIB} ${TOVALMERE_DEF_FILE}
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
  return()
endif()

include(CMakePackageConfigHelpers)
set(TOVALMERE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tovalmere)

install(TARGETS tovalmere EXPORT tovalmereTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tovalmereTargets NAMESPACE tovalmere::
        DESTINATION ${TOVALMERE_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tovalmereConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tovalmereConfig.cmake
  INSTALL_DESTINATION ${TOVALMERE_CMAKE_DIR})
# Until 1.0 a minor version may change the exports.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tovalmereConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tovalmereConfig.cmake
              ${PROJECT_BINARY_DIR}/tovalmereConfigVersion.cmake
        DESTINATION ${TOVALMERE_CMAKE_DIR})

# pkg-config: paths relative to the .pc file, so an unpacked tarball works
# wherever it lands.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TOVALMERE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/-/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/-")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(TOVALMERE_PC_PREFIX "\${pcfiledir}/${up}")
endif()
set(TOVALMERE_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
set(TOVALMERE_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
foreach(dir LIBDIR INCLUDEDIR)
  if(NOT IS_ABSOLUTE "${TOVALMERE_PC_${dir}}")
    set(TOVALMERE_PC_${dir} "\${prefix}/${TOVALMERE_PC_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tovalmere.pc.in ${PROJECT_BINARY_DIR}/tovalmere.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tovalmere.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
