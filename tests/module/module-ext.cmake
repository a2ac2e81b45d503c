# The job module program built with an account directory in the build tree,
# for the tests that run whole jobs with accounting and secured printing.
set(TELV_TEST_ACCOUNT_DIR "${CMAKE_CURRENT_BINARY_DIR}/module-ext-accounts")
if(TARGET qxpkmoduletelvr)
  telv_module_variant(qxpkmodule_test_accounts "${TELV_TEST_ACCOUNT_DIR}" "lp")
  if(TARGET module_job_envelope_test)
    target_compile_definitions(module_job_envelope_test PRIVATE
      MODULE_ACCOUNTS_PROGRAM="$<TARGET_FILE:qxpkmodule_test_accounts>"
      TEST_ACCOUNT_DIR="${TELV_TEST_ACCOUNT_DIR}")
    add_dependencies(module_job_envelope_test qxpkmodule_test_accounts)
  endif()
endif()

# The privilege tests install a set-user-id copy of the module; one of them
# starts it through a launcher that makes every setresuid/setresgid fail.
if(TARGET module_privileges_test)
  add_executable(failing_id_calls ${CMAKE_CURRENT_SOURCE_DIR}/module/failing-id-calls.cpp)
  target_compile_definitions(module_privileges_test PRIVATE
    MODULE_PROGRAM="$<TARGET_FILE:qxpkmoduletelvr>"
    FAILING_ID_CALLS="$<TARGET_FILE:failing_id_calls>")
  add_dependencies(module_privileges_test qxpkmoduletelvr failing_id_calls)
endif()
