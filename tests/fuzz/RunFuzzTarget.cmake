# One fuzz target's run in the suite, in a working folder of its own (WORK):
#   cmake -DTARGET=... -DCORPUS=... -DCRASHES=... -DWORK=... -DSECONDS=... -DINPUTS=a|b -P RunFuzzTarget.cmake
# New inputs go to CORPUS, in the build tree, emptied first: the target re-reads that folder whole before it
# fuzzes, so one left to grow would make every run slower than the last. The committed seeds and regression
# inputs are only read. A crash leaves its input in CRASHES.
file(REMOVE_RECURSE "${CORPUS}")
file(MAKE_DIRECTORY "${CORPUS}" "${CRASHES}" "${WORK}")
get_filename_component(name "${CORPUS}" NAME)
string(REPLACE "|" ";" inputs "${INPUTS}")
execute_process(
  COMMAND "${TARGET}" -max_total_time=${SECONDS} -rss_limit_mb=2048 -max_len=4096 -timeout=20 -print_final_stats=1
    "-artifact_prefix=${CRASHES}/${name}-" "${CORPUS}" ${inputs}
  WORKING_DIRECTORY "${WORK}"
  TIMEOUT 100
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed (${result}); what it found is in ${CRASHES}")
endif()
