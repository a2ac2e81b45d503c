# Data files installed beside the programs.

# PPD files where `lpinfo -m` lists them (cups-driverd scans /usr/share/ppd).
file(GLOB TELV_PPD_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/ppd/*.ppd)
install(FILES ${TELV_PPD_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/ppd/telv)

# User documentation.
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/printing.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/printing.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
