# Tests of job submission and the account files. The panel library is
# linked in statically with a build-tree account directory; the account
# tests share that directory, so they hold a lock while they run.
find_package(Cups REQUIRED)
set(TELV_PANEL_SUBMIT_ACCOUNTS ${CMAKE_BINARY_DIR}/tests/panel-submit-accounts)

add_library(uictltelvr_submittest STATIC $<TARGET_OBJECTS:uictlobjs>
            ${PROJECT_SOURCE_DIR}/panel/model/panel-settings.cpp)
target_include_directories(uictltelvr_submittest PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(uictltelvr_submittest PRIVATE
                           TELV_PANEL_ACCOUNT_DIR="${TELV_PANEL_SUBMIT_ACCOUNTS}")
target_link_libraries(uictltelvr_submittest PUBLIC Cups::Cups)

foreach(name arg_vector child_program account_write)
  set(target panel_submit_${name}_test)
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/panel/submit/${name}_test.cpp)
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gtest uictltelvr_submittest)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
                             TELV_TEST_ACCOUNT_DIR="${TELV_PANEL_SUBMIT_ACCOUNTS}")
  gtest_discover_tests(${target} TEST_PREFIX "panel.submit.${name}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 RESOURCE_LOCK panel_submit_accounts)
endforeach()
