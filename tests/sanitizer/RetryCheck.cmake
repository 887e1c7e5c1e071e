# cmake -DSCRIPT=scripts/ctest-sanitized.py -DWORK=<scratch folder> -P RetryCheck.cmake
# Runs the sanitizer run's retry script on a small project of fake tests: a test whose only fault is
# the LeakSanitizer tracer crash (after it passed, or in a program it ran, which failed its checks) is
# run again and the run passes; a test that failed on its own, with no tracer crash, fails the run
# without a retry.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source)
file(WRITE ${WORK}/source/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.16)
project(retry NONE)
enable_testing()
# Passes, then the tracer crashes at exit; the second run is clean.
add_test(NAME tracer-once COMMAND sh -c "echo '[  PASSED  ] 1 test.'; [ -e once ] && exit 0; touch once; echo 'Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0'; echo '==1==LeakSanitizer has encountered a fatal error.'; exit 1")
add_test(NAME passes COMMAND sh -c "echo '[  PASSED  ] 1 test.'")
# A program it runs dies of the tracer crash, so its check fails; the second run is clean.
add_test(NAME child-tracer COMMAND sh -c "[ -e child ] && { echo '[  PASSED  ] 1 test.'; exit 0; }; touch child; echo '[  FAILED  ] 1 test, listed below:'; echo 'Tracer caught signal 11: addr=0x0'; exit 1")
# Fails on its own, with no tracer crash: a real fault, not retried.
add_test(NAME real-fault COMMAND sh -c "[ -e ran ] && exit 0; touch ran; echo '[  FAILED  ] 1 test, listed below:'; exit 1")
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build OUTPUT_QUIET RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "cannot configure the fake project")
endif()

execute_process(COMMAND ${SCRIPT} ${WORK}/build -E real-fault RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err MATCHES "running them again: " OR NOT err MATCHES "tracer-once" OR NOT err MATCHES "child-tracer")
  message(FATAL_ERROR "a tracer crash after a pass was not retried into a pass (status ${status}):\n${out}${err}")
endif()

file(REMOVE ${WORK}/build/once ${WORK}/build/child)
execute_process(COMMAND ${SCRIPT} ${WORK}/build RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "not retried: real-fault" OR err MATCHES "running them again")
  message(FATAL_ERROR "a real fault was retried or passed (status ${status}):\n${out}${err}")
endif()
message(STATUS "retry script: only the tracer crash is retried")
