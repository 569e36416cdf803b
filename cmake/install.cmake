# cmake --install: the public headers with what they include, the libraries,
# a CMake package (find_package(MediaSuite [COMPONENTS Qt]) with the
# imported targets MediaSuite::mediasuite and MediaSuite::mediasuite_qt) and
# pkg-config files (mediasuite, mediasuite-qt).
#
# Installed headers: <includedir>/mediasuite is the include folder an
# application compiles with; the public headers are mediasuite/*.h there
# (#include <mediasuite/sdl_player.h>), the suite's headers they need sit
# beside them under their folder names.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SUITE_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/mediasuite)
set(SUITE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/MediaSuite)

# Headers of this tree that `headers` (paths from the source root) include,
# directly or not, themselves included. "mediasuite/x.h" is include/mediasuite/x.h.
function(suite_header_closure out)
  set(todo ${ARGN})
  set(done)
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST done)
      continue()
    endif()
    list(APPEND done ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/include/${included})
        list(APPEND todo include/${included})
      elseif(EXISTS ${PROJECT_SOURCE_DIR}/${included})
        list(APPEND todo ${included})
      endif()
    endforeach()
  endwhile()
  set(${out} ${done} PARENT_SCOPE)
endfunction()

function(suite_install_headers component)
  suite_header_closure(headers ${ARGN})
  foreach(header ${headers})
    if(header MATCHES "^include/(.*)$")
      set(destination ${CMAKE_MATCH_1})
    else()
      set(destination ${header})
    endif()
    get_filename_component(folder ${destination} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${SUITE_INCLUDE_ROOT}/${folder}
            COMPONENT ${component})
  endforeach()
endfunction()

file(GLOB suite_public_headers RELATIVE ${PROJECT_SOURCE_DIR}
     CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/mediasuite/*.h)
list(REMOVE_ITEM suite_public_headers include/mediasuite/qt_player_widget.h)
suite_install_headers(library ${suite_public_headers})

install(TARGETS mediasuite EXPORT MediaSuiteTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${SUITE_INCLUDE_ROOT})
install(EXPORT MediaSuiteTargets NAMESPACE MediaSuite:: DESTINATION ${SUITE_CMAKE_DIR})
if(SUITE_QT)
  suite_install_headers(qt include/mediasuite/qt_player_widget.h)
  install(TARGETS mediasuite_qt EXPORT MediaSuiteQtTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT MediaSuiteQtTargets NAMESPACE MediaSuite:: DESTINATION ${SUITE_CMAKE_DIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/MediaSuiteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MediaSuiteConfig.cmake INSTALL_DESTINATION ${SUITE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MediaSuiteConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MediaSuiteConfig.cmake
              ${PROJECT_BINARY_DIR}/MediaSuiteConfigVersion.cmake
        DESTINATION ${SUITE_CMAKE_DIR})

# pkg-config: the media libraries are never linked (they are loaded at run
# time); only their headers' flags are passed on. A static library carries
# its own dependencies in Libs/Requires.
list(JOIN FFMPEG_HEADERS_CFLAGS " " SUITE_PC_FFMPEG_CFLAGS)
file(RELATIVE_PATH SUITE_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
if(BUILD_SHARED_LIBS)
  set(SUITE_PC_REQUIRES "")
  set(SUITE_PC_REQUIRES_PRIVATE "x11")
  set(SUITE_PC_LIBS_PRIVATE "-pthread -ldl")
  set(SUITE_PC_QT_LIBS "")
else()
  set(SUITE_PC_REQUIRES "x11")
  set(SUITE_PC_REQUIRES_PRIVATE "")
  set(SUITE_PC_LIBS_PRIVATE "")
  set(SUITE_PC_LIBS_EXTRA "-pthread -ldl")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/mediasuite.pc.in
               ${PROJECT_BINARY_DIR}/mediasuite.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mediasuite.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(SUITE_QT)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/mediasuite-qt.pc.in
                 ${PROJECT_BINARY_DIR}/mediasuite-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mediasuite-qt.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
