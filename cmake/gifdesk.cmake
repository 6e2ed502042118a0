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

# gifdesk_test(NAME DIR [DEPS ...]): one GoogleTest binary of every .cpp in DIR.
function(gifdesk_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # A hung test fails its binary instead of holding up the run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()
