# Integration tests: each subfolder (cups/, gs/, ...) adds its own tests in
# its tests.cmake.
file(GLOB telv_integration_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/tests.cmake)
foreach(part ${telv_integration_parts})
  include(${part})
endforeach()
