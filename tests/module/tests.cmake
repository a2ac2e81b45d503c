# Tests of the job module: unit tests link the module library; the channel
# tests run the real program over pipes.
#
# The module library leaves its build settings (account directory, filter
# user) to the program variant; the unit tests get their own, with an account
# directory in the build tree that holds no accounts unless a test makes it.
add_library(telvmodule_test_settings STATIC ${PROJECT_SOURCE_DIR}/module/module-settings.cpp)
target_include_directories(telvmodule_test_settings PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(telvmodule_test_settings PRIVATE
  TELV_ACCOUNT_DIR="${CMAKE_BINARY_DIR}/tests/module-accounts"
  TELV_FILTER_USER="${TELV_FILTER_USER}")

telv_add_test_folder(module telvmodule telvmodule_test_settings)
foreach(target module_channel_test module_collation_test module_faults_test)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE
      MODULE_PROGRAM="$<TARGET_FILE:qxpkmoduletelvr>")
    add_dependencies(${target} qxpkmoduletelvr)
  endif()
endforeach()
include(${CMAKE_CURRENT_SOURCE_DIR}/module/module-ext.cmake)
