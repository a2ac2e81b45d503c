# Whole jobs through the real Ghostscript (opvp device), the driver and the
# job module of this build tree; telvdump decodes the job envelopes.
#
# Accounting and secured printing need account files: a module variant reads
# them from a directory in the build tree that the tests fill, and a driver
# variant starts that module.
if(NOT (TARGET morvektelvr_buildtree AND TARGET telvdump AND COMMAND telv_module_variant))
  return()
endif()

set(TELV_ENVELOPE_ACCOUNT_DIR "${CMAKE_CURRENT_BINARY_DIR}/envelope-accounts")
telv_module_variant(qxpkmodule_envelope_accounts "${TELV_ENVELOPE_ACCOUNT_DIR}" "lp")
telv_driver_variant(morvektelvr_envelope_accounts
  "$<TARGET_FILE:qxpkmodule_envelope_accounts>" "/nonexistent/qxpkbidir")
add_dependencies(morvektelvr_envelope_accounts qxpkmodule_envelope_accounts)


telv_add_test_folder(integration/envelope)
foreach(t integration_envelope_documents_test integration_envelope_attributes_test
          integration_envelope_accounts_test)
  if(TARGET ${t})
    add_dependencies(${t} morvektelvr_buildtree morvektelvr_envelope_accounts telvdump)
    target_compile_definitions(${t} PRIVATE
      TELV_TEST_DRIVER="$<TARGET_FILE:morvektelvr_buildtree>"
      TELV_TEST_ACCOUNTS_DRIVER="$<TARGET_FILE:morvektelvr_envelope_accounts>"
      TELV_TEST_ACCOUNT_DIR="${TELV_ENVELOPE_ACCOUNT_DIR}"
      TELV_TEST_TELVDUMP="$<TARGET_FILE:telvdump>"
      TELV_TEST_SAMPLE="${PROJECT_SOURCE_DIR}/data/samples/sample.ps"
      TELV_TEST_GS_PRELOAD="${TELV_GS_PRELOAD}")
  endif()
endforeach()
