# Installing like a desktop program: the program itself out of the way in libexec, a launcher
# on the PATH that gives every user a working folder of their own, the desktop entry and the
# icon in the sizes desktops look for. `cpack` (./corvale.sh deb) turns the same into a .deb.
include(GNUInstallDirs)

# The icon in several sizes, shrunk from the drawn 256 x 256 icon at build time.
set(CORVALE_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files "")
foreach(size IN LISTS CORVALE_ICON_SIZES)
  list(APPEND icon_files ${icon_root}/${size}x${size}/apps/corvale.png)
endforeach()
add_executable(corvale_iconsizes tools/iconsizes/iconsizes.cpp)
target_link_libraries(corvale_iconsizes PRIVATE platform)
add_custom_command(OUTPUT ${icon_files}
  COMMAND corvale_iconsizes ${CMAKE_SOURCE_DIR}/corvale_icon.png ${icon_root} ${CORVALE_ICON_SIZES}
  DEPENDS corvale_iconsizes ${CMAKE_SOURCE_DIR}/corvale_icon.png
  COMMENT "Icon in ${CORVALE_ICON_SIZES} pixels" VERBATIM)
add_custom_target(corvale_icons ALL DEPENDS ${icon_files})

# The launcher finds the program and the shared files relative to itself, so it works under any
# prefix (a .deb's /usr, /usr/local, a test's scratch folder).
file(RELATIVE_PATH CORVALE_REL_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/corvale/corvale)
file(RELATIVE_PATH CORVALE_REL_SHARED ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/corvale)
configure_file(packaging/corvale-launcher.sh.in ${CMAKE_BINARY_DIR}/corvale-launcher @ONLY)

install(TARGETS corvale RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/corvale)
install(PROGRAMS ${CMAKE_BINARY_DIR}/corvale-launcher DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME corvale)
install(FILES packaging/corvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${icon_root} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES classroom/tovalo_app_logo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/corvale)
install(DIRECTORY classroom/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvale/data)
install(FILES README.md README.ja.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvale)
set(CPACK_PACKAGE_VENDOR "corvale")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seat-change lottery for the classroom projector")
set(CPACK_PACKAGE_DESCRIPTION "The teacher shapes the grid of desks and picks a class roster; the\
 class watches every student being drawn to a desk, with music. The seating chart is saved as a\
 CSV file that spreadsheets open. Rosters may be UTF-8 or Shift_JIS. All text on screen is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CORVALE_MAINTAINER "corvale developers <corvale@localhost>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALE_MAINTAINER}")
# The libraries the program links come from dpkg-shlibdeps; OpenGL is loaded at run time through
# libepoxy and the sound mixer by the program itself, so the GL library, Mesa's drivers (software
# rendering included) and the mixer are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri, libsdl2-mixer-2.0-0")
include(CPack)
