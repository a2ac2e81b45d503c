# Smoke run of the benchmark: one run of every configuration on the smallest
# document. It checks that each configuration ran and that a report came out;
# it never judges times.
if(TARGET telv_bench)
  add_test(NAME bench.smoke
    COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
      python3 ${CMAKE_CURRENT_LIST_DIR}/smoke_check.py
        --runner ${PROJECT_SOURCE_DIR}/bench/run-bench.py
        --config ${CMAKE_BINARY_DIR}/bench/bench-config.json
        --work ${CMAKE_CURRENT_BINARY_DIR}/bench-smoke
        --gs-preload "${TELV_GS_PRELOAD}")
  set_tests_properties(bench.smoke PROPERTIES TIMEOUT 600 LABELS bench)
endif()
