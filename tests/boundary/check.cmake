# Builds every probe of the build folder BUILD; each entry of PROBES is
# "target|header", and the target must fail on that header alone. Then
# refuses every include in SRC that climbs out of its folder ("../"), which
# would reach what the layer may not see; the probe RELATIVE_PROBE must be
# refused, so that the scan is seen to work.
foreach(probe IN LISTS PROBES)
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${target} compiled: its layer sees ${header}")
  endif()
  if(NOT output MATCHES "${header}[^\n]*(No such file|not found)")
    message(FATAL_ERROR "${target} failed for another reason than ${header}:\n${output}")
  endif()
  message(STATUS "${target}: ${header} is out of sight")
endforeach()

function(includes_climbing out)
  set(found)
  foreach(file ${ARGN})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
    foreach(line ${lines})
      list(APPEND found "${file}: ${line}")
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

includes_climbing(probe_found ${RELATIVE_PROBE})
if(NOT probe_found)
  message(FATAL_ERROR "the scan for relative includes missed ${RELATIVE_PROBE}")
endif()
file(GLOB_RECURSE sources ${SRC}/*.cpp ${SRC}/*.h)
includes_climbing(found ${sources})
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "relative includes climb out of their folder:\n${found}")
endif()
message(STATUS "no include in ${SRC} climbs out of its folder")
