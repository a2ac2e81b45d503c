# Tests of constraint marking, the built-in device rules and setting by ID.
# They link the panel's objects so they can build a store straight from a
# PPD file.
find_package(Cups REQUIRED)
file(GLOB rules_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/rules_*_test.cpp)
foreach(src ${rules_tests})
  get_filename_component(name ${src} NAME_WE)
  set(target panel_model_${name})
  add_executable(${target} ${src} $<TARGET_OBJECTS:uictlobjs> ${PROJECT_SOURCE_DIR}/panel/model/panel-settings.cpp)
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gtest Cups::Cups)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${target} PRIVATE
    TELV_RULES_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    TELV_DATA_PPD="${PROJECT_SOURCE_DIR}/data/ppd"
    TELV_PANEL_ACCOUNT_DIR="${CMAKE_CURRENT_BINARY_DIR}/no-account")
  gtest_discover_tests(${target} TEST_PREFIX "panel.model." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endforeach()
