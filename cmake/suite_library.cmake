# The suite's library is built from one object library per folder
# (suite_library_part). suite_make_library joins them into
#  - suite_core: a static library the programs, tests and benchmarks of this
#    tree link (under each folder's old name, suite_<folder>, as well), and
#  - mediasuite: the installed library, shared with BUILD_SHARED_LIBS.
# Both take the same objects, so nothing is compiled twice. The objects are
# compiled with hidden visibility in every build: only what the public
# headers mark SUITE_API is exported from the shared library, and a shared
# library linked from the objects of a static build (the tests' export check)
# exports exactly what the installed one does.

# Compile settings of every object of the library.
add_library(suite_compile INTERFACE)
target_include_directories(suite_compile INTERFACE ${PROJECT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(suite_compile INTERFACE media_headers Threads::Threads)

function(suite_hidden_visibility target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(suite_library_part folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(suite_${folder}_objects OBJECT ${sources})
  target_link_libraries(suite_${folder}_objects PUBLIC suite_compile)
  suite_hidden_visibility(suite_${folder}_objects)
  set_property(GLOBAL APPEND PROPERTY SUITE_LIBRARY_PARTS ${folder})
endfunction()

function(suite_make_library)
  get_property(parts GLOBAL PROPERTY SUITE_LIBRARY_PARTS)
  set(objects)
  foreach(folder ${parts})
    list(APPEND objects $<TARGET_OBJECTS:suite_${folder}_objects>)
  endforeach()

  set_property(GLOBAL PROPERTY SUITE_LIBRARY_OBJECTS ${objects})

  add_library(suite_core STATIC ${objects})
  target_link_libraries(suite_core PUBLIC suite_compile ${CMAKE_DL_LIBS} Threads::Threads
                        PRIVATE X11::X11)
  foreach(folder ${parts})
    add_library(suite_${folder} ALIAS suite_core)
  endforeach()

  add_library(mediasuite ${objects})
  target_link_libraries(mediasuite
    PUBLIC $<BUILD_INTERFACE:suite_compile> $<INSTALL_INTERFACE:MediaSuite::media_headers>
           Threads::Threads ${CMAKE_DL_LIBS}
    PRIVATE X11::X11)
  target_include_directories(mediasuite INTERFACE $<INSTALL_INTERFACE:include/mediasuite>)
  # The public headers need C++17 or later.
  target_compile_features(mediasuite INTERFACE cxx_std_17)
  set_target_properties(mediasuite PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  add_library(MediaSuite::mediasuite ALIAS mediasuite)
endfunction()
