# The driver loaded by the real Ghostscript (opvp device) and by our own
# OPVP 0.2 host; telvdump decodes what they produce.
if(NOT TARGET morvektelvr_direct)
  telv_driver_variant(morvektelvr_direct "/nonexistent/qxpkmoduletelvr" "/nonexistent/qxpkbidir")
endif()


telv_add_test_folder(integration/gs)
foreach(t integration_gs_gs_test)
  if(TARGET ${t})
    add_dependencies(${t} morvektelvr_direct telvdump opvp-host)
    target_compile_definitions(${t} PRIVATE
      TELV_TEST_DRIVER="$<TARGET_FILE:morvektelvr_direct>"
      TELV_TEST_TELVDUMP="$<TARGET_FILE:telvdump>"
      TELV_TEST_OPVP_HOST="$<TARGET_FILE:opvp-host>"
      TELV_TEST_SAMPLE="${PROJECT_SOURCE_DIR}/data/samples/sample.ps"
      TELV_TEST_GS_PRELOAD="${TELV_GS_PRELOAD}")
  endif()
endforeach()
