# How long CTest entries may run, and which to start first: the one place
# for both. Seconds are CI's: both sanitizers, `ctest -j2` on two cores of
# a shared machine (README, "How long CI takes").

# How long an entry may run before it counts as hanging: minutes, not
# CTest's default 25. Every entry not named below took under 280 s in a
# CI run on a loaded machine (eight cores, a load of about 20), most under
# 160 s.
set(QV_TEST_TIMEOUT 600)

# A whole table is a run of an hour or more with both sanitizers; it still
# ends, where a hang would not.
set(QV_WHOLE_TABLE_TIMEOUT 10800)

# Entries that need longer under the sanitizers, with the reason.
#   <entry> <seconds>
set(QV_SANITIZER_TIMEOUTS
  # Each edit waits on the answer of the page's browser process, which
  # AddressSanitizer slows most: 296 s in one CI run, 373 s on a busier
  # machine.
  shell_standin_edits_test 1200
  # It runs qvlBatch, with both sanitizers, once for every command of the
  # catalogue on each example option file: over 300 s on a loaded machine.
  programs_catalogue_test 1200)

# About the seconds of the entries that take longest, for CTest to start
# them first: on a clean clone it has no record of its own, and an entry
# of minutes started last runs alone on one core while the other waits.
# The whole-program cases give their own (tests/programs).
#   <entry> <seconds>
set(QV_ENTRY_COSTS
  programs_catalogue_test 300
  shell_standin_edits_test 300
  programs_full_turns_test 260
  batch_server_test 200
  programs_encodings_test 200
  shell_standin_pages_test 130
  shell_standin_runs_test 125
  shell_standin_files_test 90
  shell_app_test 90)

# The value of <entry> in a list of <entry> <value> pairs, or "" in <out>.
function(qv_entry_value list entry out)
  list(FIND ${list} ${entry} at)
  set(value "")
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET ${list} ${at} value)
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
