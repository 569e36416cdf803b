# cmake --install: the public headers, the libraries, a CMake package
# (find_package(MediaSuite [COMPONENTS Qt]) with the imported targets
# MediaSuite::mediasuite and MediaSuite::mediasuite_qt) and pkg-config files
# (mediasuite, mediasuite-qt).
#
# Installed headers: <includedir>/mediasuite is the include folder an
# application compiles with; the public headers are mediasuite/*.h there
# (#include <mediasuite/sdl_player.h>) and include nothing of the suite but
# each other (scripts/check-layering.py keeps it so).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SUITE_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/mediasuite)
set(SUITE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/MediaSuite)

# Installs the public headers `headers` (include/mediasuite/x.h) as
# mediasuite/x.h.
function(suite_install_headers component)
  install(FILES ${ARGN} DESTINATION ${SUITE_INCLUDE_ROOT}/mediasuite COMPONENT ${component})
endfunction()

file(GLOB suite_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/mediasuite/*.h)
list(REMOVE_ITEM suite_public_headers ${PROJECT_SOURCE_DIR}/include/mediasuite/qt_player_widget.h)
suite_install_headers(library ${suite_public_headers})

install(TARGETS mediasuite EXPORT MediaSuiteTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${SUITE_INCLUDE_ROOT})
install(EXPORT MediaSuiteTargets NAMESPACE MediaSuite:: DESTINATION ${SUITE_CMAKE_DIR})
if(SUITE_QT)
  suite_install_headers(qt ${PROJECT_SOURCE_DIR}/include/mediasuite/qt_player_widget.h)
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
