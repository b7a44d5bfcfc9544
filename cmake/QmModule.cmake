# One static library per module folder, named after its path (base/rtl -> base_rtl),
# and one test executable per module from its tests/ folder.

function(qm_module_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# qm_module([FOCUS] DEPS <modules...> SYSLIBS <windows import libraries...> BENCHLIBS <peer libraries...>
#           EXCLUDE <regex>)
# EXCLUDE leaves the folder's sources whose names match out of the library: a
# program's own entry beside the library it links (Qm.exe, the stand-in tools).
# A bench/ folder becomes one benchmark program, built by default and never run
# by the tests; peer libraries to compare against are linked into it alone.
# FOCUS: the tests send keys and clicks through the shared display or bring
# windows to the front; input goes to whichever window has the focus, so no
# two such programs run at once.
function(qm_module)
  cmake_parse_arguments(ARG "FOCUS" "EXCLUDE" "DEPS;SYSLIBS;BENCHLIBS" ${ARGN})
  qm_module_name(name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC qm_options ${ARG_DEPS} ${ARG_SYSLIBS})
  else()  # headers only
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qm_options ${ARG_DEPS} ${ARG_SYSLIBS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} qm_gtest_main)
    # Test files compile for speed: gtest's headers precompiled once for all, no optimisation.
    target_precompile_headers(${name}_tests REUSE_FROM qm_test_pch)
    target_compile_options(${name}_tests PRIVATE -O0)
    # One CTest entry per executable: every process start under Wine costs time.
    add_test(NAME ${name}_tests COMMAND ${name}_tests)
    set_tests_properties(${name}_tests PROPERTIES TIMEOUT 300)
    if(ARG_FOCUS)
      set_tests_properties(${name}_tests PROPERTIES RESOURCE_LOCK qm_focus)
    endif()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(benches)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCHLIBS})
  endif()
endfunction()
