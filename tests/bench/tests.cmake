# Smoke run of the benchmark: one run of every configuration on the smallest
# document. It checks that each configuration ran and that a report came out;
# it never judges times.
if(TARGET telv_bench)
  # gs is not instrumented: in sanitizer builds it preloads the runtimes to
  # load an instrumented driver.
  set(bench_gs_preload "")
  if(SANITIZE)
    foreach(rt libasan.so libubsan.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${rt}
                      OUTPUT_VARIABLE rt_path OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND bench_gs_preload ${rt_path})
    endforeach()
    list(JOIN bench_gs_preload ":" bench_gs_preload)
  endif()
  add_test(NAME bench.smoke
    COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
      python3 ${CMAKE_CURRENT_LIST_DIR}/smoke_check.py
        --runner ${PROJECT_SOURCE_DIR}/bench/run-bench.py
        --config ${CMAKE_BINARY_DIR}/bench/bench-config.json
        --work ${CMAKE_CURRENT_BINARY_DIR}/bench-smoke
        --gs-preload "${bench_gs_preload}")
  set_tests_properties(bench.smoke PROPERTIES TIMEOUT 600 LABELS bench)
endif()
