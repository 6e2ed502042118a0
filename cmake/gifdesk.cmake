# gifdesk_library(NAME DIR [DEPS ...]): a static library of every .cpp under DIR
# (not recursing into sub-folders that are libraries of their own).
function(gifdesk_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# gifdesk_sees(TARGET FOLDER...): the sources of TARGET include from these
# folders of src/ only ("display/display.h"), so that an include across a
# boundary the layers forbid fails to compile. The folders are shown to the
# compiler as symbolic links in a folder of the target's own.
function(gifdesk_sees target)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${ARGN})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# gifdesk_sees_all(TARGET): the app, the tests, the benchmarks and the tools
# see every folder of src/.
function(gifdesk_sees_all target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endfunction()

# gifdesk_test(NAME DIR [DEPS ...]): one GoogleTest binary of every .cpp in DIR;
# its main is the test support's (DEPS hold gifdesk_testsupport).
function(gifdesk_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    gifdesk_link(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest)
    gifdesk_sees_all(${name})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # A hung test fails its binary instead of holding up the run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# gifdesk_link(TARGET LIB...): links LIB... and the program with its machine.
# The program's libraries call platform functions that only the machine
# defines, and link no machine themselves; an executable, where the two meet,
# links them as one group that the linker searches until nothing is left.
set(GIFDESK_PROGRAM_AND_MACHINE gifdesk_shell gifdesk_viewer gifdesk_display gifdesk_toolkit gifdesk_dos gifdesk_pc)
function(gifdesk_link target)
  set(others ${ARGN})
  list(REMOVE_ITEM others ${GIFDESK_PROGRAM_AND_MACHINE} gifdesk_machine)
  string(REPLACE ";" "," group "${GIFDESK_PROGRAM_AND_MACHINE}")
  target_link_libraries(${target} PRIVATE ${others} "$<LINK_GROUP:RESCAN,${group}>")
endfunction()
