# The office suite's C++ component bridge, for the word processor service of
# the platform's office sub-layer (src/platform/office/uno/).  When the office SDK is found, the
# headers of the office API the service uses are generated from the
# installed type registries with the SDK's cppumaker, and the platform layer
# is built with KV_HAVE_UNO and linked with the runtime libraries.  Without
# the SDK everything else still builds; the service then reports that the
# word processor is not installed.
#
#   kv_add_office_uno(<target>)   adds the service to <target> when possible
option(KV_WITH_UNO "Drive the office suite through its C++ component bridge (needs libreoffice-dev)" ON)
set(KV_OFFICE_DIR "/usr/lib/libreoffice" CACHE PATH "The office suite's installation folder")

set(KV_UNO_TYPES
  com.sun.star.awt.XWindow
  com.sun.star.beans.PropertyValue
  com.sun.star.beans.XPropertySet
  com.sun.star.bridge.UnoUrlResolver
  com.sun.star.connection.NoConnectException
  com.sun.star.container.XEnumeration
  com.sun.star.container.XEnumerationAccess
  com.sun.star.container.XIndexAccess
  com.sun.star.container.XNameAccess
  com.sun.star.document.XDocumentInsertable
  com.sun.star.frame.Desktop
  com.sun.star.frame.XController
  com.sun.star.frame.XFrame
  com.sun.star.frame.XModel
  com.sun.star.frame.XStorable
  com.sun.star.lang.XComponent
  com.sun.star.lang.XServiceInfo
  com.sun.star.sheet.XCellRangeData
  com.sun.star.style.XStyleFamiliesSupplier
  com.sun.star.table.XCellRange
  com.sun.star.table.XTableRows
  com.sun.star.text.ControlCharacter
  com.sun.star.text.XText
  com.sun.star.text.XTextCursor
  com.sun.star.text.XTextDocument
  com.sun.star.text.XTextTable
  com.sun.star.text.XTextTablesSupplier
  com.sun.star.uno.DeploymentException
  com.sun.star.uno.XComponentContext
  com.sun.star.util.XCloseable
  com.sun.star.view.XViewSettingsSupplier)

function(kv_add_office_uno target)
  set(KV_HAVE_UNO OFF PARENT_SCOPE)
  if(NOT KV_WITH_UNO)
    return()
  endif()
  set(sdk ${KV_OFFICE_DIR}/sdk)
  set(program ${KV_OFFICE_DIR}/program)
  find_program(KV_CPPUMAKER cppumaker PATHS ${sdk}/bin NO_DEFAULT_PATH)
  find_path(KV_UNO_INCLUDE_DIR sal/config.h PATHS ${sdk}/include NO_DEFAULT_PATH)
  find_library(KV_UNO_CPPU uno_cppu PATHS ${sdk}/lib NO_DEFAULT_PATH)
  find_library(KV_UNO_CPPUHELPER uno_cppuhelpergcc3 PATHS ${sdk}/lib NO_DEFAULT_PATH)
  find_library(KV_UNO_SAL uno_sal PATHS ${sdk}/lib NO_DEFAULT_PATH)
  set(rdbs ${program}/types.rdb ${program}/types/offapi.rdb)
  foreach(item KV_CPPUMAKER KV_UNO_INCLUDE_DIR KV_UNO_CPPU KV_UNO_CPPUHELPER KV_UNO_SAL)
    if(NOT ${item})
      message(STATUS "Office SDK not found (${item}): the Word export reports the word processor as missing")
      return()
    endif()
  endforeach()
  foreach(rdb ${rdbs})
    if(NOT EXISTS ${rdb})
      message(STATUS "Office type registry ${rdb} not found: the Word export reports the word processor as missing")
      return()
    endif()
  endforeach()

  set(gen ${CMAKE_BINARY_DIR}/uno-include)
  list(JOIN KV_UNO_TYPES "$<SEMICOLON>" types)
  add_custom_command(
    OUTPUT ${gen}/stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${gen}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${KV_CPPUMAKER} -O${gen} "-T${types}" ${rdbs}
    COMMAND ${CMAKE_COMMAND} -E touch ${gen}/stamp
    DEPENDS ${rdbs} ${CMAKE_SOURCE_DIR}/cmake/OfficeUno.cmake
    COMMENT "Generating the office API headers"
    VERBATIM)
  add_custom_target(kv_uno_headers DEPENDS ${gen}/stamp)

  file(GLOB uno_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/office/uno/*.cpp)
  target_sources(${target} PRIVATE ${uno_sources})
  add_dependencies(${target} kv_uno_headers)
  set_source_files_properties(${uno_sources} PROPERTIES
    COMPILE_DEFINITIONS "LINUX;UNX;CPPU_ENV=gcc3"
    OBJECT_DEPENDS ${gen}/stamp
    # The bridge's proxies for objects in the office process are not C++
    # objects of the interface classes: the sanitizer's type check on member
    # calls would reject every call through them.
    COMPILE_OPTIONS "-fno-sanitize=vptr")
  target_include_directories(${target} SYSTEM PRIVATE ${KV_UNO_INCLUDE_DIR} ${gen})
  target_compile_definitions(${target} PRIVATE KV_HAVE_UNO)
  set(libraries ${KV_UNO_CPPUHELPER} ${KV_UNO_CPPU} ${KV_UNO_SAL} "-Wl,-rpath-link,${program}" "-Wl,-rpath,${program}")
  target_link_libraries(${target} PUBLIC ${libraries})
  set(KV_UNO_LIBRARIES ${libraries} PARENT_SCOPE)
  set(KV_HAVE_UNO ON PARENT_SCOPE)
  message(STATUS "Office SDK found: the Word export drives ${KV_OFFICE_DIR}")
endfunction()
