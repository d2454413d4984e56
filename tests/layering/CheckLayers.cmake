# Checks that the build keeps the layers apart: a scratch file compiled
# against a layer's include view builds when it includes a header of its own
# layer or of the layer below, and fails to build when it includes a header
# of any higher layer or of a layer beside it.
#
# Run by ctest as: cmake -DCXX=compiler -DLAYERS=build/layers -DWORK=dir -P CheckLayers.cmake

# Layer, its rank (higher ranks sit above), one of its headers.
set(KV_LAYERS
    "platform|0|platform/Types.h"
    "gridpack|1|gridpack/Grid.h"
    "export_core|2|export/core/ExportEngine.h"
    "export|3|export/GridExport.h"
    "dbf|3|dbf/XBase.h"
    "writers|3|writers/xls/XLSExportProvider.h"
    "commands|4|commands/ExportPrompt.h"
    "layout|5|layout/Layout.h"
    "library|6|library/Exports.h"
    "app|7|app/CommandLine.h")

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

foreach(lower ${KV_LAYERS})
  string(REPLACE "|" ";" l ${lower})
  list(GET l 0 lname)
  list(GET l 1 lrank)
  list(GET l 2 lheader)
  math(EXPR below_rank "${lrank} - 1")
  foreach(other ${KV_LAYERS})
    string(REPLACE "|" ";" o ${other})
    list(GET o 0 oname)
    list(GET o 1 orank)
    list(GET o 2 oheader)
    if(oname STREQUAL lname)
      set(expect TRUE)  # its own header: the control that the check can pass
    elseif(orank GREATER_EQUAL lrank)
      set(expect FALSE)  # above it or beside it
    elseif(orank EQUAL below_rank)
      set(expect TRUE)  # the layer right below it
    else()
      continue()  # further below: covered through the layer right below
    endif()
    try_include(${lname} ${oheader} built)
    math(EXPR checked "${checked} + 1")
    if(NOT built STREQUAL expect)
      if(expect)
        list(APPEND failures "${lname} cannot include its allowed ${oheader}")
      else()
        list(APPEND failures "${lname} can include ${oheader} of a higher or side layer")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "${checked} include checks: layers kept apart")
