# Every kind of image through the real Ghostscript and the driver, in gs's
# own image scaling and in its fast-image mode, rendered by telvview and
# compared page by page with gs's own rendering.
if(NOT TARGET morvektelvr_direct)
  telv_driver_variant(morvektelvr_direct "/nonexistent/qxpkmoduletelvr" "/nonexistent/qxpkbidir")
endif()
if(NOT TARGET telvview)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(TELV_IMAGES_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png)
telv_add_test_folder(integration/images PkgConfig::TELV_IMAGES_CAIRO)
add_dependencies(integration_images_images_test morvektelvr_direct telvdump telvview)
target_compile_definitions(integration_images_images_test PRIVATE
  TELV_TEST_DRIVER="$<TARGET_FILE:morvektelvr_direct>"
  TELV_TEST_TELVDUMP="$<TARGET_FILE:telvdump>"
  TELV_TEST_TELVVIEW="$<TARGET_FILE:telvview>"
  TELV_TEST_IMAGES_DIR="${CMAKE_CURRENT_LIST_DIR}"
  # The sanitizer runtime gs preloads, set by gs/tests.cmake (included before).
  TELV_TEST_GS_PRELOAD="${TELV_GS_PRELOAD}")
