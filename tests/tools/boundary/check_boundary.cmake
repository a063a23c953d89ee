# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -P check_boundary.cmake
#
# Compiles the probes of this folder in the build: the public headers must
# compile, and each forbidden include must fail as a missing file. Then reads
# every source of tools/: no #include names a header of link/ or platform/,
# nor one of another front end's folder.
set(failures "")

function(build_probe target result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

build_probe(tool_probe_public result output)
if(NOT result EQUAL 0)
  list(APPEND failures "the public headers do not compile on a tool's include path:\n${output}")
endif()

foreach(probe_header tool_probe_link:link/block_size_limits.h tool_probe_platform:platform/platform.h
        tool_probe_port_device:platform/posix_port_device.h
        tool_probe_ui_to_cli:terminal_line.h tool_probe_cli_to_ui:link_worker.h)
  string(REPLACE ":" ";" pair ${probe_header})
  list(GET pair 0 probe)
  list(GET pair 1 header)
  build_probe(${probe} result output)
  string(FIND "${output}" "${header}: No such file or directory" missing)
  if(result EQUAL 0 OR missing EQUAL -1)
    list(APPEND failures "${probe}: including ${header} did not fail as a missing file:\n${output}")
  endif()
endforeach()

file(GLOB_RECURSE sources ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH relative ${SOURCE_DIR}/tools ${source})
  string(REGEX MATCH "^[^/]+" folder ${relative})
  file(STRINGS ${source} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"(\\.\\./)*(link|platform)/")
      list(APPEND failures "tools/${relative}: ${line}")
    endif()
    if(line MATCHES "\"\\.\\./")
      list(APPEND failures "tools/${relative} reaches out of its folder: ${line}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the tools reach the library through tessalink.h alone")
