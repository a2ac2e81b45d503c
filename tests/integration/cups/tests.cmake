# Tests of the CUPS filter (unit tests) and printing through a private cupsd.
#
# The cupsd test needs programs that find each other in a fixed run folder
# below the build tree instead of /usr: a job module that reads the test's
# account folder, a driver that starts that module, and a filter that loads
# that driver. The test creates the run folder, copies these programs into
# it (the module set-user-id root, as installed) and removes it at the end.
set(TELV_CUPS_TEST_RUN ${CMAKE_BINARY_DIR}/tests/cups-run)

telv_add_test_folder(integration/cups telvfilter)
target_compile_definitions(integration_cups_filter_settings_test PRIVATE
                           TELV_PPD_DIR="${PROJECT_SOURCE_DIR}/data/ppd")

# The filter program itself, with a driver from the build tree (direct mode
# unless a job module is installed), and variants whose driver or gs is
# missing, for the failure messages.
if(TARGET morvektelvr)
  telv_filter_variant(pstotelv_buildtree $<TARGET_FILE:morvektelvr>)
  telv_filter_variant(pstotelv_nodriver "${CMAKE_BINARY_DIR}/tests/no-such-driver.so")
  telv_filter_variant(pstotelv_nogs $<TARGET_FILE:morvektelvr>
                      "${CMAKE_BINARY_DIR}/tests/no-such-gs")
  target_compile_definitions(integration_cups_filter_program_test PRIVATE
    TELV_PPD_DIR="${PROJECT_SOURCE_DIR}/data/ppd"
    TELV_TEST_DOCUMENT="${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/cups-document.ps"
    TELV_FILTER="$<TARGET_FILE:pstotelv_buildtree>"
    TELV_FILTER_NODRIVER="$<TARGET_FILE:pstotelv_nodriver>"
    TELV_FILTER_NOGS="$<TARGET_FILE:pstotelv_nogs>")
  add_dependencies(integration_cups_filter_program_test
                   pstotelv_buildtree pstotelv_nodriver pstotelv_nogs morvektelvr)
endif()

# Our PPDs conform (the filter is not installed here, hence -I filters).
file(GLOB TELV_TEST_PPDS ${PROJECT_SOURCE_DIR}/data/ppd/*.ppd)
add_test(NAME integration_cups_ppd_conformance COMMAND cupstestppd -I filters ${TELV_TEST_PPDS})

if(COMMAND telv_module_variant AND COMMAND telv_driver_variant AND TARGET telvdump)
  telv_module_variant(qxpkmoduletelvr_cupstest "${TELV_CUPS_TEST_RUN}/account" "lp")
  telv_driver_variant(morvektelvr_cupstest "${TELV_CUPS_TEST_RUN}/bin/qxpkmoduletelvr"
                      "${TELV_CUPS_TEST_RUN}/bin/qxpkbidir")
  telv_filter_variant(pstotelv_cupstest "${TELV_CUPS_TEST_RUN}/lib/libmorvektelvr.so")

  add_test(NAME integration_cups_spool
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/cups-spool-test.sh
                   --run ${TELV_CUPS_TEST_RUN}
                   --filter $<TARGET_FILE:pstotelv_cupstest>
                   --driver $<TARGET_FILE:morvektelvr_cupstest>
                   --module $<TARGET_FILE:qxpkmoduletelvr_cupstest>
                   --telvdump $<TARGET_FILE:telvdump>
                   --ppd-dir ${PROJECT_SOURCE_DIR}/data/ppd
                   --document ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/cups-document.ps)
  set_tests_properties(integration_cups_spool PROPERTIES
                       TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()

# The shared private-cupsd helper in its wrapper form: queues by model name
# and by file, the default queue, and the command's environment.
add_test(NAME integration_cups_private_cupsd_wrapper
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/integration/cups/private-cupsd.sh
                 --run ${CMAKE_BINARY_DIR}/tests/cups-run-wrapper
                 --ppd-dir ${PROJECT_SOURCE_DIR}/data/ppd
                 --queue office=telv/morvek-lx4220.ppd
                 --queue mfp=${PROJECT_SOURCE_DIR}/data/ppd/morvek-cx5580.ppd
                 --default mfp
                 -- sh -c "lpstat -d | grep -q 'destination: mfp' && lpstat -v | grep -c out/ | grep -qx 2 && test -d $PCUPS_RUN/account && test $HOME = $PCUPS_RUN/home"
         )
set_tests_properties(integration_cups_private_cupsd_wrapper PROPERTIES
                     TIMEOUT 120 SKIP_RETURN_CODE 77)
