# telvdump tests: the decoder library directly, and the program on fixture
# files for its exit statuses and output formats.
telv_add_test_folder(tools telvdecode)
if(TARGET tools_telvdump_cli_test)
  target_compile_definitions(tools_telvdump_cli_test PRIVATE
    TELVDUMP_BIN="$<TARGET_FILE:telvdump>")
  add_dependencies(tools_telvdump_cli_test telvdump)
endif()

# telvview: the renderer library directly, the program, and the comparison
# of its pages with Ghostscript's own rendering (gs + the driver and the job
# module built here).
telv_add_test_folder(tools/telvview telvrender)
foreach(t tools_telvview_gs_compare_test tools_telvview_clipped_glyphs_test
          tools_telvview_telvview_cli_test)
  if(TARGET ${t})
    add_dependencies(${t} morvektelvr_buildtree telvview telvdump)
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools/telvview)
    target_compile_definitions(${t} PRIVATE
      TELV_TEST_DRIVER="$<TARGET_FILE:morvektelvr_buildtree>"
      TELV_TEST_TELVVIEW="$<TARGET_FILE:telvview>"
      TELV_TEST_SAMPLE="${PROJECT_SOURCE_DIR}/data/samples/sample.ps"
      TELV_TEST_ATTRIBUTES="${CMAKE_CURRENT_SOURCE_DIR}/tools/telvview/attributes.ps"
      TELV_TEST_CLIPPED_GLYPHS="${CMAKE_CURRENT_SOURCE_DIR}/tools/telvview/clipped-glyphs.ps"
      TELV_TEST_CLIPPED_GLYPHS_STAR="${CMAKE_CURRENT_SOURCE_DIR}/tools/telvview/clipped-glyphs-star.ps"
      TELV_TEST_TELVDUMP="$<TARGET_FILE:telvdump>"
      TELV_TEST_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}"
      TELV_TEST_GS_PRELOAD="${TELV_GS_PRELOAD}")
  endif()
endforeach()
