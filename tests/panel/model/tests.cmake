# The panel's option model: reader, store, CUPS option sets and account
# files against fixture PPDs and a test account directory; the store
# against a private cupsd; the reader against libcups on PPDs that ppdc
# generates from the driver files Debian ships.
set(TELV_PANEL_TEST_ACCOUNT_DIR ${CMAKE_BINARY_DIR}/tests/panel-account)
telv_panel_test_library(uictltelvr_testlib ${TELV_PANEL_TEST_ACCOUNT_DIR})
telv_add_test_folder(panel/model uictltelvr_testlib)
foreach(t panel_model_account_read_test)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE TEST_ACCOUNT_DIR="${TELV_PANEL_TEST_ACCOUNT_DIR}")
  endif()
endforeach()
file(GLOB panel_model_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/panel/model/*_test.cpp)
foreach(src ${panel_model_tests})
  get_filename_component(name ${src} NAME_WE)
  target_compile_definitions(panel_model_${name} PRIVATE
    TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/panel/model/fixtures"
    TEST_DATA_PPD="${PROJECT_SOURCE_DIR}/data/ppd")
endforeach()
