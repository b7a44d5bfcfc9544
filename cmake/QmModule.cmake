# One static library per module folder, named after its path (base/rtl -> base_rtl),
# and one test executable per module from its tests/ folder.

# Unity builds: a module's files compiled a few to a translation unit, which parses their
# headers and instantiates their templates once. The batch files include the sources by
# their path below the tree's root, so the compiler cache serves a clone at another path.
# Only the modules QM_UNITY_MODULES names are built so; a module joins once its files
# compile together (no two file-local helpers of one name in a batch).
option(QM_UNITY "Compile the modules' files in batches" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Source files per batch of a unity build")
set(QM_UNITY_MODULES
    "^(base|engine|net|external|qm)/"
    CACHE STRING "Regular expression on the module folders built in batches")
# Libraries and test programs of those modules whose files do not compile together yet:
# file-local names (helpers, constants, fixtures) that two of their files share. Or whose
# tests need another file's to run first: a batch runs its files' tests in file order,
# where separate files ran from the last file to the first (the crash dialog's tests).
set(QM_UNITY_NOT_YET
    base_os_win32_exe_errdump_tests base_rtl_exe_tests engine_controls engine_event
    engine_frame engine_frame_tests engine_gr_dx9_tests engine_gr_img_tests engine_map
    engine_map_environment engine_map_environment_tests engine_map_path
    engine_map_path_tests engine_map_props engine_map_terrain_tests engine_map_tests
    engine_map_zones_tests engine_model engine_sound engine_sound_mp3 engine_sound_mp3_tests
    engine_sound_tests engine_text engine_text_tests external_src_tonal_src
    external_src_tonal_src_tests external_src_tonal_win32_src_outputs
    external_src_tonal_win32_src_outputs_tests net_filecli_tests qm_composite_tests
    qm_net_cli qm_ui_controls qm_ui_controls_tests qm_ui_dialog qm_ui_loading_tests
    qm_account_cli_tests qm_item_cli qm_main qm_mission_cli qm_ui qm_ui_account qm_ui_account_tests qm_ui_char qm_ui_char_tests qm_ui_game_agenttext qm_ui_game_charcreate qm_ui_game_compass qm_ui_game_controls qm_ui_game_controls_tests qm_ui_game_map_tests qm_ui_game_tests qm_ui_pregame qm_ui_pregame_tests qm_ui_tests qm_main_tests
    qm_char_cli_tests qm_ui_game)
# Sources whose definitions a test program replaces with its own (the linker then leaves
# the source's object in the library), and tests of the frame system in a program whose
# other files hold Windows' headers (whose FrameRect is a function): each stays a
# translation unit of its own.
set(QM_UNITY_ALONE "/net/msg/msgkeyrandom\\.cpp$|/qm/const/tests/constframe_test\\.cpp$")

# qm_unity_sources(<out> <batch file stem> <sources...>): the batch files that replace
# the sources, or the sources themselves where the module is not built in batches.
function(qm_unity_sources out stem)
  set(sources ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(LENGTH sources count)
  if(NOT QM_UNITY OR NOT "${rel}/" MATCHES "${QM_UNITY_MODULES}" OR stem IN_LIST QM_UNITY_NOT_YET OR count LESS 2)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(alone "")
  if(QM_UNITY_ALONE)
    set(alone ${sources})
    list(FILTER alone INCLUDE REGEX "${QM_UNITY_ALONE}")
    list(FILTER sources EXCLUDE REGEX "${QM_UNITY_ALONE}")
  endif()
  set(batches "")
  set(text "")
  set(n 0)
  set(i 0)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    string(APPEND text "#include \"${path}\"\n")
    math(EXPR n "${n} + 1")
    if(n EQUAL QM_UNITY_BATCH)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${stem}_${i}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
      set(n 0)
      math(EXPR i "${i} + 1")
    endif()
  endforeach()
  if(n GREATER 0)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${stem}_${i}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
    list(APPEND batches ${batch})
  endif()
  # A type of a source's anonymous namespace is one of the batch's own, as it was the
  # source's: GCC warns of it only because the source is no longer the main file.
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  set(${out} ${batches} ${alone} PARENT_SCOPE)
endfunction()

# qm_test_paths(<target> <name> <folder> [<name> <folder>...]): folders of the tree that a
# test program reads or writes, as constant strings of one generated file of its own,
# declared in its generated "testpaths.h". On the command line (-D) a folder would
# differ between clones and keep the compiler cache from serving any file of the
# program; here only the one generated file differs.
function(qm_test_paths target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  set(decls "// The folders of the tree this test program uses, defined in testpaths.cpp.\n#pragma once\n\n")
  set(defs "#include \"testpaths.h\"\n\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name folder)
    string(APPEND decls "extern const char ${name}[];\n")
    string(APPEND defs "const char ${name}[] = \"${folder}\";\n")
  endwhile()
  file(CONFIGURE OUTPUT ${dir}/testpaths.h CONTENT "${decls}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/testpaths.cpp CONTENT "${defs}" @ONLY)
  target_sources(${target} PRIVATE ${dir}/testpaths.cpp)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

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
# FOCUS: the tests send keys and clicks through the display or bring windows
# to the front; input goes to whichever window has the focus, so no two such
# programs share a display: each is given one of the displays of
# tools/wine/displays.json (the test presets' resource file), on which
# tools/wine/run gives it a prefix and wineserver of its own.
# Screen tests also write their captures to a folder of their working
# directory, which tests of one module share: they take one lock besides.
# The program's walks (qm/main) capture the window itself and need no lock.
set(QM_FOCUS RESOURCE_GROUPS display:1 RESOURCE_LOCK qm_captures)
set(QM_PROGRAM_FOCUS RESOURCE_GROUPS display:1)
function(qm_module)
  cmake_parse_arguments(ARG "FOCUS" "EXCLUDE" "DEPS;SYSLIBS;BENCHLIBS" ${ARGN})
  qm_module_name(name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    qm_unity_sources(sources ${name} ${sources})
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC qm_options ${ARG_DEPS} ${ARG_SYSLIBS})
  else()  # headers only
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qm_options ${ARG_DEPS} ${ARG_SYSLIBS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    qm_unity_sources(tests ${name}_tests ${tests})
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} qm_gtest_main)
    # Test files compile for speed: gtest's headers precompiled once for all, no optimisation.
    target_precompile_headers(${name}_tests REUSE_FROM qm_test_pch)
    target_compile_options(${name}_tests PRIVATE -O0)
    # One CTest entry per executable: every process start under Wine costs time.
    add_test(NAME ${name}_tests COMMAND ${name}_tests)
    set_tests_properties(${name}_tests PROPERTIES TIMEOUT 300)
    if(ARG_FOCUS)
      set_tests_properties(${name}_tests PROPERTIES ${QM_FOCUS})
    endif()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(benches)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCHLIBS})
  endif()
endfunction()
