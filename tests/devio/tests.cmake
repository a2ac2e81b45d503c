telv_add_test_folder(devio dvio ${CMAKE_DL_LIBS})
# The tests interpose open/read/write/nanosleep in the test program, so those
# definitions must be visible to libdvio.
set_target_properties(devio_dvio_test PROPERTIES ENABLE_EXPORTS ON)
# The host program end to end: copy a file through the plug-in.
add_test(NAME devio.dvio_copy_roundtrip
         COMMAND ${CMAKE_COMMAND}
           -DTOOL=$<TARGET_FILE:dvio-copy> -DPLUGIN=$<TARGET_FILE:dvio>
           -DWORK=${CMAKE_CURRENT_BINARY_DIR}/dvio-copy-work
           -P ${CMAKE_CURRENT_SOURCE_DIR}/devio/dvio_copy_roundtrip.cmake)
