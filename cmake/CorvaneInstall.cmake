# Installation layout and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET corvane-view)
    install(TARGETS corvane-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The program looks for its shipped files in <prefix>/share/corvane-view.
install(FILES data/schema.sql data/schema-postgresql.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-view)
install(FILES data/Lang.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-view OPTIONAL)
install(FILES data/udev/70-corvane-view.rules DESTINATION lib/udev/rules.d)
install(FILES data/corvane-view.desktop data/corvane-view-import.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/corvane-view.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

set(CPACK_PACKAGE_NAME corvane-view)
set(CPACK_PACKAGE_VENDOR Haldrin)
set(CPACK_PACKAGE_CONTACT "Haldrin <support@haldrin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion program for particle counters of hydraulic fluids")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mail attachments and opening web pages go through the desktop's tools.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
