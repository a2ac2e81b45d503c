# Module client and channel tests.
#
# The stand-in programs below play the job module and the bidirectional
# program; small libraries made of the client and channel sources (plus the
# common helpers) point at them, or at programs that do not exist for the
# direct-mode tests. Keeping these libraries apart from the full driver lets
# the client be tested on its own.
set(TELV_STANDIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/driver/standin)
foreach(standin qxpkmodule-standin qxpkbidi-standin)
  add_executable(${standin} ${CMAKE_CURRENT_LIST_DIR}/standin/module-standin.cpp)
  set_target_properties(${standin} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TELV_STANDIN_DIR})
endforeach()
set(TELV_STANDIN_MODULE ${TELV_STANDIN_DIR}/qxpkmodule-standin)
set(TELV_STANDIN_BIDI ${TELV_STANDIN_DIR}/qxpkbidi-standin)

file(GLOB TELV_CLIENT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/driver/client*.cpp ${PROJECT_SOURCE_DIR}/driver/channel*.cpp)

# telv_client_library(<target> <module program> <bidi program>)
function(telv_client_library target module bidi)
  add_library(${target} SHARED ${TELV_CLIENT_SOURCES} ${PROJECT_SOURCE_DIR}/driver/module-paths.cpp
              $<TARGET_OBJECTS:telvcommon>)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE TELV_MODULE_PATH="${module}" TELV_BIDI_PATH="${bidi}")
  add_dependencies(${target} qxpkmodule-standin qxpkbidi-standin)
endfunction()

telv_client_library(telvclient_standin ${TELV_STANDIN_MODULE} ${TELV_STANDIN_BIDI})
telv_client_library(telvclient_nomodule ${TELV_STANDIN_DIR}/missing/qxpkmoduletelvr
                    ${TELV_STANDIN_DIR}/missing/qxpkbidir)

# The whole driver starting the stand-in module, for tests of the driver in
# module mode before the job module exists.
telv_driver_variant(morvektelvr_standin ${TELV_STANDIN_MODULE} ${TELV_STANDIN_BIDI})
add_dependencies(morvektelvr_standin qxpkmodule-standin qxpkbidi-standin)

telv_add_test_folder(driver/client telvclient_standin)
telv_add_test_folder(driver/client-direct telvclient_nomodule)

# Real Ghostscript through the whole driver: module mode against the stand-in
# must put the same bytes on the output as direct mode.
if(NOT TARGET morvektelvr_direct)
  telv_driver_variant(morvektelvr_direct "/nonexistent/qxpkmoduletelvr" "/nonexistent/qxpkbidir")
endif()
add_test(NAME driver_client.GsModuleModeMatchesDirectMode
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/standin/gs-module-mode.sh
                 $<TARGET_FILE:morvektelvr_direct> $<TARGET_FILE:morvektelvr_standin>
                 ${CMAKE_CURRENT_LIST_DIR}/standin/two-pages.ps
                 ${CMAKE_CURRENT_BINARY_DIR}/driver/gs-module-mode)
set_tests_properties(driver_client.GsModuleModeMatchesDirectMode PROPERTIES
                     SKIP_RETURN_CODE 77 TIMEOUT 120)
if(SANITIZE)
  set_tests_properties(driver_client.GsModuleModeMatchesDirectMode PROPERTIES ENVIRONMENT
                       "LD_PRELOAD=${TELV_GS_PRELOAD};ASAN_OPTIONS=detect_leaks=0")
endif()
