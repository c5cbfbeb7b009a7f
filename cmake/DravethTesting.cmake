include(GoogleTest)

# draveth_add_gtest(NAME SOURCES... LIBS... [NO_GTEST_MAIN] [RESOURCE_LOCK lock...])
#   One GoogleTest executable; each of its test cases is a ctest test of its own (listed when
#   ctest runs), named NAME/Suite.Case (so `ctest -R NAME` still picks the program) and
#   labelled NAME. Tests see the fixture folder in DRAVETH_TEST_DATA. NO_GTEST_MAIN: one of LIBS brings its own main().
#   RESOURCE_LOCK: cases that must not run at the same time as others holding the same lock
#   (ctest runs tests in parallel).
function(draveth_add_gtest name)
  cmake_parse_arguments(ARG "NO_GTEST_MAIN" "" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  if(NOT ARG_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    DRAVETH_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  set(properties LABELS ${name} ENVIRONMENT "LC_ALL=C.UTF-8")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  # Listed when ctest starts rather than after each link: a sanitizer build need not run
  # every test program once more while building. A sanitizer's start-up on a busy machine can
  # take longer than the default five seconds to list the tests. A parameterized case is named
  # by the name its table gives it, without the printed parameter (for a struct GoogleTest
  # prints its raw bytes, pointers included, so the name would change from run to run).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}/"
    DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# draveth_add_qttest(NAME SOURCES... LIBS...)
#   One Qt Test executable on the offscreen platform, one ctest test labelled NAME.
function(draveth_add_qttest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  target_compile_definitions(${name} PRIVATE
    DRAVETH_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${name}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# draveth_qt_target(TARGET...): Qt's code generators (moc for Q_OBJECT classes, uic for .ui
# forms) for targets that use Qt; the Qt-free libraries and programs get none.
function(draveth_qt_target)
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON AUTOUIC ON)
endfunction()
