# Tests of job submission and the account files. The panel library is
# linked in statically with a build-tree account directory; the account
# tests share that directory, so they hold a lock while they run.
# The account directory lies in a folder of its own that a test run as
# another user can write to (see panel.submit.account_write_as_user).
set(TELV_PANEL_SUBMIT_SHARED ${CMAKE_BINARY_DIR}/tests/panel-submit-shared)
set(TELV_PANEL_SUBMIT_ACCOUNTS ${TELV_PANEL_SUBMIT_SHARED}/accounts)

telv_panel_test_library(uictltelvr_submittest "${TELV_PANEL_SUBMIT_ACCOUNTS}")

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

# The account tests once more as a user who is not root (uid of the user
# "games"): the writer must work for an ordinary user too.
add_test(NAME panel.submit.account_write_as_user
         COMMAND sh -c "[ \"$(id -u)\" = 0 ] && id games >/dev/null 2>&1 || exit 77; mkdir -p '${TELV_PANEL_SUBMIT_SHARED}' && chmod 1777 '${TELV_PANEL_SUBMIT_SHARED}' && exec setpriv --reuid=games --regid=games --clear-groups --reset-env '$<TARGET_FILE:panel_submit_account_write_test>'")
set_tests_properties(panel.submit.account_write_as_user PROPERTIES
                     TIMEOUT 120 SKIP_RETURN_CODE 77 RESOURCE_LOCK panel_submit_accounts)

# Printing and storing defaults from the panel through a private cupsd. The
# programs find each other in a fixed run folder below the build tree; the
# shared helper creates it, installs them and removes it at the end.
if(COMMAND telv_module_variant AND COMMAND telv_driver_variant AND TARGET telvdump)
  set(TELV_PANEL_SUBMIT_RUN ${CMAKE_BINARY_DIR}/tests/panel-submit-run)
  telv_module_variant(qxpkmoduletelvr_panelsubmit "${TELV_PANEL_SUBMIT_RUN}/account" "lp")
  telv_driver_variant(morvektelvr_panelsubmit "${TELV_PANEL_SUBMIT_RUN}/bin/qxpkmoduletelvr"
                      "${TELV_PANEL_SUBMIT_RUN}/bin/qxpkbidir")
  telv_filter_variant(pstotelv_panelsubmit "${TELV_PANEL_SUBMIT_RUN}/lib/libmorvektelvr.so")

  telv_panel_test_library(uictltelvr_printtest "${TELV_PANEL_SUBMIT_RUN}/account")

  add_executable(panel_submit_print_cupsd_test
                 ${CMAKE_CURRENT_SOURCE_DIR}/panel/submit/print_cupsd_test.cpp)
  target_link_libraries(panel_submit_print_cupsd_test PRIVATE GTest::gtest_main GTest::gtest
                        uictltelvr_printtest)
  target_compile_definitions(panel_submit_print_cupsd_test PRIVATE
    TELV_TELVDUMP="$<TARGET_FILE:telvdump>"
    TELV_TEST_DOCUMENT="${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/cups-document.ps")

  # The stock operation policies, the accounting queue authenticating its
  # users as the printing guide tells administrators: credentials are used
  # only for a user the scheduler authenticated.
  add_test(NAME panel.submit.print_cupsd
           COMMAND env PCUPS_POLICY=stock bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/private-cupsd.sh
                   --run ${TELV_PANEL_SUBMIT_RUN}
                   --filter $<TARGET_FILE:pstotelv_panelsubmit>
                   --driver $<TARGET_FILE:morvektelvr_panelsubmit>
                   --module $<TARGET_FILE:qxpkmoduletelvr_panelsubmit>
                   --ppd-dir ${PROJECT_SOURCE_DIR}/data/ppd
                   --queue mfp=telv/morvek-cx5580.ppd
                   --queue office=telv/morvek-lx4220.ppd
                   --default mfp
                   -- sh -c "lpadmin -p mfp -o printer-op-policy=authenticated && exec '$<TARGET_FILE:panel_submit_print_cupsd_test>'")
  set_tests_properties(panel.submit.print_cupsd PROPERTIES
                       TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
