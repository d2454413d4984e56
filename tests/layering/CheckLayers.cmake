# Checks that the build keeps the layers apart: a scratch file compiled
# against a layer's include view builds when it includes a header of its own
# layer or of a layer right below it, and fails to build when it includes a
# header of any layer that is not below it (above it or beside it).
#
# Run by ctest as: cmake -DCXX=compiler -DLAYERS=build/layers -DWORK=dir -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.20)  # IN_LIST

# Layer, one of its headers, the layers right below it (as in CMakeLists.txt;
# "-" for none).
set(KV_LAYERS
    "platform_system|platform/system/Types.h|-"
    "platform_data|platform/data/DB.h|platform_system"
    "platform_graphics|platform/graphics/Graphics.h|platform_system"
    "platform_ui|platform/ui/Forms.h|platform_graphics"
    "platform_office|platform/office/WordProcessor.h|platform_system"
    "gridpack|gridpack/Grid.h|platform_data,platform_ui"
    "export_core|export/core/ExportEngine.h|gridpack"
    "export|export/GridExport.h|export_core"
    "dbf|dbf/XBase.h|export_core"
    "writers|writers/xls/XLSExportProvider.h|export_core"
    "commands|commands/ExportPrompt.h|export,dbf,writers,platform_office"
    "layout|layout/Layout.h|gridpack"
    "load|load/CsvLoader.h|platform_data"
    "library|library/Exports.h|commands,layout,load"
    "app|app/CommandLine.h|library")

file(MAKE_DIRECTORY ${WORK})
set(failures "")
set(checked 0)

# Compiles a file that includes AHeader against the view of ALayer; sets
# the variable named by AOut to TRUE when it built.
function(try_include layer header out)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" id)
  set(file ${WORK}/${id}.cpp)
  file(WRITE ${file} "#include \"${header}\"\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${LAYERS}/${layer} ${file}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Each layer's name, header and direct lower layers, and every layer below it.
foreach(entry ${KV_LAYERS})
  string(REPLACE "|" ";" e "${entry}")
  list(GET e 0 name)
  list(GET e 1 header)
  list(GET e 2 below)
  string(REPLACE "," ";" below "${below}")
  list(REMOVE_ITEM below "-")
  set(HEADER_${name} ${header})
  set(BELOW_${name} ${below})
  list(APPEND names ${name})
endforeach()
foreach(name ${names})
  set(all ${BELOW_${name}})
  set(todo ${BELOW_${name}})
  while(todo)
    list(POP_FRONT todo next)
    foreach(deeper ${BELOW_${next}})
      if(NOT deeper IN_LIST all)
        list(APPEND all ${deeper})
        list(APPEND todo ${deeper})
      endif()
    endforeach()
  endwhile()
  set(ALL_BELOW_${name} ${all})
endforeach()

foreach(lname ${names})
  foreach(oname ${names})
    if(oname STREQUAL lname)
      set(expect TRUE)  # its own header: the control that the check can pass
    elseif(oname IN_LIST BELOW_${lname})
      set(expect TRUE)  # a layer right below it
    elseif(oname IN_LIST ALL_BELOW_${lname})
      continue()  # further below: covered through the layers right below
    else()
      set(expect FALSE)  # above it or beside it
    endif()
    try_include(${lname} ${HEADER_${oname}} built)
    math(EXPR checked "${checked} + 1")
    if(NOT built STREQUAL expect)
      if(expect)
        list(APPEND failures "${lname} cannot include its allowed ${HEADER_${oname}}")
      else()
        list(APPEND failures "${lname} can include ${HEADER_${oname}} of a higher or side layer")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "${checked} include checks: layers kept apart")
