# Runs tests that build a lesson in the test program and start the real programs, with a home and a
# temporary folder of their own, both empty at the start, and the data and runtime folders left to
# their defaults in that home: the tests pass, and both folders are still empty afterwards (no
# learner's drive C: made or filled, no folder left behind).
#   cmake -DTEST_PROGRAM=... -DFILTER=... -DFOLDER=... -P leaves_nothing.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/home ${FOLDER}/tmp)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_RUNTIME_DIR --unset=XDG_CACHE_HOME
          --unset=TESSALIN_DRIVE_C HOME=${FOLDER}/home TMPDIR=${FOLDER}/tmp
          ${TEST_PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE status)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${FOLDER}/home/* ${FOLDER}/home/.* ${FOLDER}/tmp/* ${FOLDER}/tmp/.*)
file(REMOVE_RECURSE ${FOLDER})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tests failed (${status})")
endif()
if(left)
  string(REPLACE ";" "\n  " left "${left}")
  message(FATAL_ERROR "left behind:\n  ${left}")
endif()
