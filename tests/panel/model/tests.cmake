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

# The store against a private cupsd: one program run by the shared helper.
set(TELV_PANEL_CUPS_ACCOUNT_DIR ${CMAKE_BINARY_DIR}/tests/panel-cups-account)
telv_panel_test_library(uictltelvr_cupstestlib ${TELV_PANEL_CUPS_ACCOUNT_DIR})
add_executable(panel_model_store_cups_test ${CMAKE_CURRENT_SOURCE_DIR}/panel/model/cups/store_cups_test.cpp)
target_link_libraries(panel_model_store_cups_test PRIVATE uictltelvr_cupstestlib GTest::gtest_main GTest::gtest)
target_compile_definitions(panel_model_store_cups_test PRIVATE TEST_ACCOUNT_DIR="${TELV_PANEL_CUPS_ACCOUNT_DIR}")
# libcups' PPD functions serve as the independent reading of the same files.
target_compile_options(panel_model_store_cups_test PRIVATE -Wno-deprecated-declarations)
add_test(NAME panel_model_store_cups
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/private-cupsd.sh
                 --run ${CMAKE_BINARY_DIR}/tests/panel-cups-run
                 --ppd-dir ${PROJECT_SOURCE_DIR}/data/ppd
                 --queue lx=telv/morvek-lx4220.ppd
                 --queue cx=${PROJECT_SOURCE_DIR}/data/ppd/morvek-cx5580.ppd
                 --queue every=${CMAKE_CURRENT_SOURCE_DIR}/panel/model/fixtures/every-keyword.ppd
                 --default cx
                 -- $<TARGET_FILE:panel_model_store_cups_test>)
set_tests_properties(panel_model_store_cups PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)

# PPD files generated at test time from the .drv files Debian ships.
set(TELV_PANEL_PPDC_DIR ${CMAKE_BINARY_DIR}/tests/panel-ppdc)
add_test(NAME panel_model_ppdc_generate
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/panel/model/generate-ppdc-ppds.sh ${TELV_PANEL_PPDC_DIR})
set_tests_properties(panel_model_ppdc_generate PROPERTIES FIXTURES_SETUP panel_ppdc SKIP_RETURN_CODE 77)
add_executable(panel_model_libcups_compare ${CMAKE_CURRENT_SOURCE_DIR}/panel/model/libcups-compare.cpp)
target_link_libraries(panel_model_libcups_compare PRIVATE uictltelvr_testlib GTest::gtest_main GTest::gtest)
target_include_directories(panel_model_libcups_compare PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/panel/model)
target_compile_definitions(panel_model_libcups_compare PRIVATE TEST_PPDC_DIR="${TELV_PANEL_PPDC_DIR}")
# libcups' PPD functions are the independent reading of the same files.
target_compile_options(panel_model_libcups_compare PRIVATE -Wno-deprecated-declarations)
add_test(NAME panel_model_libcups_compare COMMAND panel_model_libcups_compare)
set_tests_properties(panel_model_libcups_compare PROPERTIES FIXTURES_REQUIRED panel_ppdc TIMEOUT 600)

# Constraints and built-in rules through the exported API, on a queue of a
# private cupsd whose PPD switches every rule group on.
add_executable(panel_model_rules_cups_test ${CMAKE_CURRENT_SOURCE_DIR}/panel/model/cups/rules_cups_test.cpp)
target_link_libraries(panel_model_rules_cups_test PRIVATE uictltelvr_cupstestlib GTest::gtest_main GTest::gtest)
add_test(NAME panel_model_rules_cups
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/private-cupsd.sh
                 --run ${CMAKE_BINARY_DIR}/tests/panel-rules-cups-run
                 --queue rules=${CMAKE_CURRENT_SOURCE_DIR}/panel/model/fixtures/device-rules.ppd
                 --default rules
                 -- $<TARGET_FILE:panel_model_rules_cups_test>)
set_tests_properties(panel_model_rules_cups PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
