# telvdump tests: the decoder library directly, and the program on fixture
# files for its exit statuses and output formats.
telv_add_test_folder(tools telvdecode)
if(TARGET tools_telvdump_cli_test)
  target_compile_definitions(tools_telvdump_cli_test PRIVATE
    TELVDUMP_BIN="$<TARGET_FILE:telvdump>")
  add_dependencies(tools_telvdump_cli_test telvdump)
endif()
