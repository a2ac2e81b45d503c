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
