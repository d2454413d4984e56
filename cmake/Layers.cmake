# kv_layer(NAME FOLDERS folder... [EXCLUDE path...] [BELOW layer...])
#
# Declares the layer kv_NAME: a static library of every .cpp file below the
# given folders of src/ (without the excluded sub-folders or files), linking
# the layers it names as BELOW (and through them everything under those).
#
# The layer compiles against an include view of its own: a folder in the
# build tree that holds links to its own source folders and to those of the
# layers below it, and to nothing else.  Headers are included by their path
# below src/ ("gridpack/Grid.h"), so a header of a higher layer is simply not
# found and the include fails to build.  The view is also what the layer
# hands on to the targets that link it (tests, higher layers).
#
# kv_layer_view(NAME OUT) gives the view's folder (for checks that compile a
# file against a layer's view).

function(kv_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;EXCLUDE;BELOW" ${ARGN})

  set(sources "")
  foreach(folder ${L_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${excluded}(/|$)")
  endforeach()

  # The folders this layer sees: its own and, transitively, those below.
  set(visible ${L_FOLDERS})
  foreach(below ${L_BELOW})
    get_property(below_visible GLOBAL PROPERTY KV_LAYER_FOLDERS_${below})
    if(NOT below_visible)
      message(FATAL_ERROR "layer ${name}: the layer ${below} below it is not declared yet")
    endif()
    list(APPEND visible ${below_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY KV_LAYER_FOLDERS_${name} ${visible})

  # The include view: one link per visible folder, unless a visible parent
  # folder already brings it in (export brings export/core).
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${visible})
    set(covered FALSE)
    foreach(other ${visible})
      if(NOT other STREQUAL folder AND folder MATCHES "^${other}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      get_filename_component(parent ${view}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KV_LAYER_VIEW_${name} ${view})

  if(NOT sources)
    message(FATAL_ERROR "layer ${name}: no sources in ${L_FOLDERS}")
  endif()
  add_library(kv_${name} STATIC ${sources})
  target_include_directories(kv_${name} PUBLIC ${view})
  foreach(below ${L_BELOW})
    target_link_libraries(kv_${name} PUBLIC kv_${below})
  endforeach()
endfunction()

function(kv_layer_view name out)
  get_property(view GLOBAL PROPERTY KV_LAYER_VIEW_${name})
  set(${out} ${view} PARENT_SCOPE)
endfunction()
