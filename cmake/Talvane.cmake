# Build helpers shared by every folder: platform libraries, the base and one call per component.

# The time a test may take. Under the sanitizers the code runs several times slower, and the limit grows with it.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(TALVANE_TEST_TIME_FACTOR 3)
else()
  set(TALVANE_TEST_TIME_FACTOR 1)
endif()
math(EXPR TALVANE_TEST_TIMEOUT "300 * ${TALVANE_TEST_TIME_FACTOR}")

# A shared library of the platform layer: default visibility, output into lib/.
function(talvane_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE <QString> <vector> <memory> <functional>)
endfunction()

# A registered control library: build/<folder>/<Library>.so, registered inside the build tree through its own
# DllRegisterServer. Components are entered in the catalogue as well.
function(talvane_control_library name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  # The library's name, compiled in without a macro so that every library shares one precompiled header.
  set(name_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_library_name.cpp)
  file(GENERATE OUTPUT ${name_source} CONTENT
    "#include \"platform/automation/library.h\"\nQString tv::ThisLibraryName() { return QStringLiteral(\"${name}\"); }\n")
  add_library(${name} MODULE ${ARG_SOURCES} ${name_source})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/../lib")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env TALVANE_ROOT=${CMAKE_BINARY_DIR}
            $<TARGET_FILE:talvane-regsvr> register $<TARGET_FILE:${name}>
    COMMENT "Registering ${name}"
    VERBATIM)
  add_dependencies(${name} talvane-regsvr)
  set_property(GLOBAL APPEND PROPERTY TALVANE_CONTROL_LIBRARIES ${name})
endfunction()

# One component library: build/components/<Library>.so, registered and entered in build/scada/_LibInfo.xml.
#   talvane_component(JovSum SOURCES JovSum/JovSum.cpp [LIBS extra])
function(talvane_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  talvane_control_library(${name} components SOURCES ${ARG_SOURCES} LIBS talvane_base ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM talvane_base_pch)
  set_property(GLOBAL APPEND PROPERTY TALVANE_COMPONENTS ${name})
endfunction()

# A control of the measurement suite's stand-ins: build/suite/<Library>.so, registered by its fixed class id.
function(talvane_suite_control name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  talvane_control_library(${name} suite SOURCES ${ARG_SOURCES} LIBS talvane_automation ${ARG_LIBS})
endfunction()

# Assembles build/scada/_LibInfo.xml from the entries that registration wrote, then the help pages in
# build/scada/help/ from the components themselves.
function(talvane_finish_catalogue)
  if(NOT TARGET talvane-regsvr)
    return()
  endif()
  get_property(components GLOBAL PROPERTY TALVANE_COMPONENTS)
  # A library that the tree no longer builds (renamed or removed) leaves its registration behind in an old build
  # folder; dropped here, so that the catalogue lists only what is built.
  get_property(libraries GLOBAL PROPERTY TALVANE_CONTROL_LIBRARIES)
  file(GLOB registrations ${CMAKE_BINARY_DIR}/registry/*.json ${CMAKE_BINARY_DIR}/scada/entries/*.json)
  foreach(registration IN LISTS registrations)
    get_filename_component(library ${registration} NAME_WE)
    if(NOT library IN_LIST libraries)
      file(REMOVE ${registration} ${CMAKE_BINARY_DIR}/components/${library}.so ${CMAKE_BINARY_DIR}/suite/${library}.so)
    endif()
  endforeach()
  # The ignore list is the user's to write; an empty one means that no component is skipped.
  add_custom_target(catalogue ALL
    COMMAND ${CMAKE_COMMAND} -E env TALVANE_ROOT=${CMAKE_BINARY_DIR}
            $<TARGET_FILE:talvane-regsvr> catalogue
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/scada/_IgnoreInfo.inf
    COMMENT "Assembling the component catalogue"
    VERBATIM)
  if(components)
    add_dependencies(catalogue ${components})
  endif()
  # The help pages, written again whenever a component library or the generator changes.
  if(TARGET talvane-helpgen)
    set(libraries)
    foreach(component IN LISTS components)
      list(APPEND libraries $<TARGET_FILE:${component}>)
    endforeach()
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/scada/help/index.html
      # The components that the generator makes keep their files in a home folder of the build's, not the user's.
      COMMAND ${CMAKE_COMMAND} -E env TALVANE_ROOT=${CMAKE_BINARY_DIR} QT_QPA_PLATFORM=offscreen
              HOME=${CMAKE_BINARY_DIR}/helpgen-home XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/helpgen-home/config
              XDG_DATA_HOME=${CMAKE_BINARY_DIR}/helpgen-home/data XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/helpgen-home/cache
              $<TARGET_FILE:talvane-helpgen>
      DEPENDS talvane-helpgen ${libraries}
      COMMENT "Writing the help pages"
      VERBATIM)
    add_custom_target(help_pages ALL DEPENDS ${CMAKE_BINARY_DIR}/scada/help/index.html)
    add_dependencies(help_pages catalogue)
  endif()
endfunction()

# The file in which the machine's driver manager lists its database drivers, as `odbcinst -j` names it.
if(NOT DEFINED TALVANE_ODBC_DRIVERS)
  set(drivers /etc/odbcinst.ini)
  find_program(TALVANE_ODBCINST odbcinst)
  if(TALVANE_ODBCINST)
    execute_process(COMMAND ${TALVANE_ODBCINST} -j OUTPUT_VARIABLE listing ERROR_QUIET)
    if(listing MATCHES "DRIVERS\\.*: ([^\n]+)")
      set(drivers "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(TALVANE_ODBC_DRIVERS "${drivers}" CACHE FILEPATH "The driver manager's list of drivers that tests copy")
endif()

# The environment of a test: the build tree as the installation, the given Qt platform, and folders of its own for
# settings, data and caches, so that tests running side by side never share a settings file or an event log. The
# shared-memory names carry the test's name and a mark of the build folder, so that two builds can test at once.
# The driver manager reads and writes its data sources in a folder of the test's own too, which holds a copy of the
# machine's list of drivers: a connection that enters a system or a user data source never reaches the machine's
# files, and the data sources that a run enters stay in the build folder. The serial devices are looked for in a
# folder of the test's own that holds none, so that a COM port which the test did not map to a pseudo-terminal of
# its own names a file that does not exist, and no test opens, resets or writes to a serial line of the machine.
function(talvane_test_environment out test platform)
  set(home "${CMAKE_BINARY_DIR}/test-home/${test}")
  set(odbc "${home}/odbc")
  if(EXISTS "${TALVANE_ODBC_DRIVERS}")
    configure_file("${TALVANE_ODBC_DRIVERS}" "${odbc}/odbcinst.ini" COPYONLY)
  endif()
  # The driver manager enters system data sources only into a file that exists.
  if(NOT EXISTS "${odbc}/odbc.ini")
    file(WRITE "${odbc}/odbc.ini" "")
  endif()
  string(MD5 folder "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${folder}" 0 8 folder)
  set(${out} "TALVANE_ROOT=${CMAKE_BINARY_DIR};TALVANE_SHARED_MEMORY_SCOPE=${test}.${folder};QT_QPA_PLATFORM=${platform};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;HOME=${home};ODBCSYSINI=${odbc};ODBCINI=${odbc}/user-odbc.ini;TALVANE_SERIAL_DEVICES=${home}/serial-devices" PARENT_SCOPE)
endfunction()

# A test of an executable target on a virtual X screen, where views draw with OpenGL; nothing when xvfb-run is missing.
#   talvane_xvfb_test(NAME target [args...])
function(talvane_xvfb_test name target)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  # Each such test looks for a free display from a number of its own: two started at once from the same number can
  # both take it, and would then share one clipboard and one window stack.
  get_property(display GLOBAL PROPERTY TALVANE_XVFB_NEXT)
  if(NOT display)
    set(display 300)
  endif()
  math(EXPR next "${display} + 10")
  set_property(GLOBAL PROPERTY TALVANE_XVFB_NEXT ${next})
  add_test(NAME ${name}
    COMMAND ${XVFB_RUN} -a -n ${display} -s "-screen 0 1600x1000x24" $<TARGET_FILE:${target}> ${ARGN})
  talvane_test_environment(environment ${name} xcb)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${TALVANE_TEST_TIMEOUT})
endfunction()

# A GoogleTest executable run by CTest inside the build tree, never touching the user's own folders. With EACH,
# every test of the executable is a test of its own for CTest, listed when CTest runs (so that tests made from the
# catalogue cover components added since), and CTest can run them in parallel.
function(talvane_test name)
  cmake_parse_arguments(ARG "EACH" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock talvane_test_main ${ARG_LIBS})
  talvane_test_environment(environment ${name} offscreen)
  if(ARG_EACH)
    # The listing takes no list-valued properties, so the environment comes from a command in front of the test.
    include(GoogleTest)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${environment}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." NO_PRETTY_VALUES
      PROPERTIES TIMEOUT ${TALVANE_TEST_TIMEOUT})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${TALVANE_TEST_TIMEOUT})
  endif()
endfunction()

# Tests that show the program's main window. A closing main window deletes the clipboard file in the program folder,
# which every test shares, so these run one at a time: none deletes what another has just copied.
#   talvane_main_window_tests(test...)
function(talvane_main_window_tests)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK program_clipboard)
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt, and the folders one level below those: the
# tests mirror the product's folders, a family or room and then its parts.
function(talvane_add_test_folders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    if(EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
    file(GLOB parts LIST_DIRECTORIES true ${folder}/*)
    foreach(part ${parts})
      if(IS_DIRECTORY ${part} AND EXISTS ${part}/CMakeLists.txt)
        add_subdirectory(${part})
      endif()
    endforeach()
  endforeach()
endfunction()
