# Driver core tests: OPVP operations through a driver that runs in direct
# mode (its module program does not exist), so every TELV byte lands on the
# descriptor given at open.
if(NOT TARGET morvektelvr_direct)
  telv_driver_variant(morvektelvr_direct "/nonexistent/qxpkmoduletelvr" "/nonexistent/qxpkbidir")
endif()
telv_add_test_folder(driver/core morvektelvr_direct ZLIB::ZLIB)
