# Tests of the panel's dialog controller. They run real GTK 3 on a private X
# server (Xvfb) that the test program starts; the library variant below reads
# its data files from the build tree.
set(TELV_PANEL_TEST_DATA ${CMAKE_BINARY_DIR}/panel-data)
file(GLOB panel_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/panel/*.ui
     ${PROJECT_SOURCE_DIR}/data/panel/*.xml ${PROJECT_SOURCE_DIR}/data/panel/*.res)
set(staged)
foreach(f ${panel_data})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${TELV_PANEL_TEST_DATA}/${n}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${TELV_PANEL_TEST_DATA}/${n} DEPENDS ${f} VERBATIM)
  list(APPEND staged ${TELV_PANEL_TEST_DATA}/${n})
endforeach()
add_custom_target(panel_test_data ALL DEPENDS ${staged})

find_package(Cups REQUIRED)
telv_panel_controller_variant(uictltelvr_paneltest ${CMAKE_BINARY_DIR}/tests/panel-account
                              ${TELV_PANEL_TEST_DATA})
add_dependencies(uictltelvr_paneltest panel_test_data)

telv_add_test_folder(panel/controller uictltelvr_paneltest)
target_compile_definitions(panel_controller_keytext_test PRIVATE
  TELV_PANEL_DATA_DIR_FOR_TESTS="${TELV_PANEL_TEST_DATA}")
pkg_check_modules(PANEL_TEST_LIBXML2 REQUIRED libxml-2.0)
file(GLOB panel_controller_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/*_test.cpp)
foreach(src ${panel_controller_tests})
  get_filename_component(name ${src} NAME_WE)
  target_include_directories(panel_controller_${name} PRIVATE ${PANEL_TEST_LIBXML2_INCLUDE_DIRS})
endforeach()

# The Xvfb start-up and main-loop helpers of the GUI tests.
add_library(panel_gtk_harness STATIC ${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/gtk-harness.cpp)
target_include_directories(panel_gtk_harness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(panel_gtk_harness PUBLIC PkgConfig::GTK3 GTest::gtest)

# GUI programs that need a store: they run inside the shared private-cupsd
# wrapper (one scheduler per program, queues "mono" and "colour" from our two
# PPDs), each as one test.
set(panel_cupsd ${PROJECT_SOURCE_DIR}/tests/integration/cups/private-cupsd.sh)
# telv_panel_gui_test(<name> <library> [<environment source>]): the display is
# Xvfb unless another environment source is given.
function(telv_panel_gui_test name lib)
  set(target panel_controller_${name})
  set(environment ${ARGN})
  if(NOT environment)
    set(environment xvfb-environment.cpp)
  endif()
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/${name}.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/${environment})
  target_link_libraries(${target} PRIVATE ${lib} panel_gtk_harness GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PANEL_TEST_LIBXML2_INCLUDE_DIRS})
  add_test(NAME panel_controller.${name}
           COMMAND bash ${panel_cupsd} --run ${CMAKE_BINARY_DIR}/tests/panel-cupsd-${name}
                   --queue mono=${PROJECT_SOURCE_DIR}/data/ppd/morvek-lx4220.ppd
                   --queue colour=${PROJECT_SOURCE_DIR}/data/ppd/morvek-cx5580.ppd
                   --default mono -- $<TARGET_FILE:${target}>)
  set_tests_properties(panel_controller.${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/lsan-gui.supp")
endfunction()
telv_panel_gui_test(controller_gui uictltelvr_paneltest)
telv_panel_gui_test(ui_file_gui uictltelvr_paneltest)
target_compile_definitions(panel_controller_ui_file_gui PRIVATE
  TELV_PANEL_DATA_DIR_FOR_TESTS="${TELV_PANEL_TEST_DATA}"
  TELV_PANEL_LOCALE_DIR_FOR_TESTS="${CMAKE_BINARY_DIR}/panel-locale")
add_dependencies(panel_controller_ui_file_gui panel_test_data)
telv_panel_gui_test(wayland_gui uictltelvr_paneltest weston-environment.cpp)
telv_panel_gui_test(widgets_gui uictltelvr_paneltest)
telv_panel_gui_test(widget_kinds_gui uictltelvr_paneltest)

# A variant whose data folder the failure test fills case by case.
set(TELV_PANEL_SCRATCH_DATA ${CMAKE_BINARY_DIR}/tests/panel-scratch-data)
telv_panel_controller_variant(uictltelvr_panelscratch ${CMAKE_BINARY_DIR}/tests/panel-account
                              ${TELV_PANEL_SCRATCH_DATA})
telv_panel_gui_test(init_failure_gui uictltelvr_panelscratch)
target_compile_definitions(panel_controller_init_failure_gui PRIVATE
  TELV_PANEL_DATA_DIR_FOR_TESTS="${TELV_PANEL_TEST_DATA}"
  TELV_PANEL_SCRATCH_DIR="${TELV_PANEL_SCRATCH_DATA}")
add_dependencies(panel_controller_init_failure_gui panel_test_data)

# The telv-settings window with the test variant of the library.
if(TARGET telvsettings_window)
  telv_panel_gui_test(settings_window_gui uictltelvr_paneltest)
  target_link_libraries(panel_controller_settings_window_gui PRIVATE telvsettings_window)
  target_compile_definitions(panel_controller_settings_window_gui PRIVATE
    TELV_TEST_PS_FILE="${PROJECT_SOURCE_DIR}/tests/integration/cups/cups-document.ps")
endif()

# The screenshot program that scripts/panel-screenshots.sh runs.
add_executable(panel-screenshots ${CMAKE_CURRENT_SOURCE_DIR}/panel/controller/panel-screenshots.cpp)
target_link_libraries(panel-screenshots PRIVATE uictltelvr_paneltest panel_gtk_harness)

# The panel's start-up benchmark uses the test variant and the harness.
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/panel ${CMAKE_BINARY_DIR}/bench/panel)

# telv-settings reading the build tree's data files, to try it without installing:
#   private-cupsd.sh --run DIR --queue q=PPD -- xvfb-run build/tests/telv-settings-buildtree
if(TARGET telvsettings_window)
  add_executable(telv-settings-buildtree ${PROJECT_SOURCE_DIR}/tools/telv-settings/main.cpp)
  target_link_libraries(telv-settings-buildtree PRIVATE telvsettings_window uictltelvr_paneltest)
endif()
