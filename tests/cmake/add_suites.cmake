# Run by CTest before the tests start (a test include file of tests/CMakeLists.txt): lists a test program's
# tests and adds one CTest test for each of its test suites, which runs all of the suite's tests in one
# process of the program. A test program under the sanitizers takes about a second to start and to check for
# leaks at exit, so one process per suite instead of one per test saves most of the suite's time.
#
# Input variables: TEST_PROGRAM, TEST_WORKING_DIR; TEST_TIMEOUT_BASE and TEST_TIMEOUT_EACH (a suite's limit in
# seconds is the base plus so much for each of its tests); LONG_SUITES (regular expressions: a matching suite
# gets LONG_TIMEOUT_EACH for each test and is started first).
execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 300)
get_filename_component(program_name "${TEST_PROGRAM}" NAME_WE)
if(NOT listing_result EQUAL 0)
  # A program that cannot list its tests shows as one failing test instead of silently adding none.
  add_test("${program_name}_listing" "${TEST_PROGRAM}" --gtest_list_tests)
  set_tests_properties("${program_name}_listing" PROPERTIES WORKING_DIRECTORY "${TEST_WORKING_DIR}")
  return()
endif()

# Suite lines start in the first column and end their name with a dot ("Suite.", "Table/Suite.",
# "Typed/0.  # TypeParam = ..."); the suite's test lines below it are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

# A suite's limit grows with its number of tests, so that it only stops a hang, also on a slow machine.
foreach(suite IN LISTS suites)
  math(EXPR timeout "${TEST_TIMEOUT_BASE} + ${TEST_TIMEOUT_EACH} * ${count_${suite}}")
  set(cost ${count_${suite}})
  foreach(pattern IN LISTS LONG_SUITES)
    if(suite MATCHES "${pattern}")
      math(EXPR timeout "${TEST_TIMEOUT_BASE} + ${LONG_TIMEOUT_EACH} * ${count_${suite}}")
      set(cost 100000)
    endif()
  endforeach()
  add_test("${suite}" "${TEST_PROGRAM}" "--gtest_filter=${suite}.*")
  set_tests_properties("${suite}" PROPERTIES
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${timeout}
    COST ${cost}
    LABELS "${program_name}")
endforeach()
