include(${CMAKE_CURRENT_LIST_DIR}/client.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/core.cmake)
