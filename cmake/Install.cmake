# Installing the game as a desktop program, and packaging it as a .deb.
#
#   cmake --install build --prefix P      P/bin/bingo, P/share/bingo/assets/..., the desktop entry,
#                                         the icons and the AppStream metadata under P/share
#   cmake --build build --target package  a .deb of the same (CPack)
include(GNUInstallDirs)

set(BINGO_APP_ID "org.bingostudio.bingo" CACHE STRING
  "Reverse-DNS id of the desktop entry, icon and AppStream metadata")
set(BINGO_ASSET_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/bingo/assets")

# The installed program finds its assets from its own folder, whatever the prefix.
file(RELATIVE_PATH BINGO_INSTALLED_ASSETS "/root/${CMAKE_INSTALL_BINDIR}" "/root/${BINGO_ASSET_INSTALL_DIR}")
set_property(SOURCE src/engine/app/Application.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "BINGO_INSTALLED_ASSETS=\"${BINGO_INSTALLED_ASSETS}\"")

install(TARGETS bingo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Everything the build put into its asset folder (templates, sprite manifest, pictures, sounds,
# config tables, and whatever other asset folders the build copies), as it is.
install(DIRECTORY ${BINGO_ASSET_DIR}/ DESTINATION ${BINGO_ASSET_INSTALL_DIR}
  PATTERN ".generated" EXCLUDE)

# The icon: the game's own blue ball with the B of its first column, drawn at every usual size. The
# game library brings the ball's drawing (src/game/art/).
add_executable(icongen tools/icongen/main.cpp)
target_link_libraries(icongen PRIVATE bingo_game)
set(BINGO_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_custom_command(OUTPUT ${BINGO_ICON_DIR}/256x256/apps/${BINGO_APP_ID}.png
  COMMAND icongen ${BINGO_ASSET_DIR} Texture/items/qiu11 ${BINGO_ICON_DIR} ${BINGO_APP_ID} B
  DEPENDS icongen ${PROJECT_SOURCE_DIR}/assets/sprites/manifest.json
  COMMENT "Drawing the desktop icon" VERBATIM)
add_custom_target(bingo_icons ALL DEPENDS ${BINGO_ICON_DIR}/256x256/apps/${BINGO_APP_ID}.png)
add_dependencies(bingo_icons bingo_assets)
# The game target brings everything the install copies, so installing after
# `cmake --build B --target bingo` finds the icons too.
add_dependencies(bingo bingo_icons)
install(DIRECTORY ${BINGO_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

configure_file(dist/bingo.desktop.in ${CMAKE_BINARY_DIR}/dist/${BINGO_APP_ID}.desktop @ONLY)
configure_file(dist/bingo.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${BINGO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${BINGO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${BINGO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The .deb: its linked libraries' dependencies come from dpkg-shlibdeps; the font the game draws with
# is named by hand, as no library asks for it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bingo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Bingo studio")
set(CPACK_PACKAGE_CONTACT "Bingo studio <bingo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual 75-ball bingo game")
set(CPACK_PACKAGE_DESCRIPTION "A single-player 75-ball bingo game: daub your cards as the balls\n are called, complete lines, spin the bonus wheels and collect prizes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl (src/engine/net/CurlLoader.cpp) and SDL2 with its font, picture and sound libraries
# (src/engine/platform/SdlLoader.cpp) are opened at run time, so dpkg-shlibdeps cannot see them
# either; the versions are Debian 12's, the oldest the game is built and tested on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libcurl4 (>= 7.88), libsdl2-2.0-0 (>= 2.26), \
libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-image-2.0-0 (>= 2.6), libsdl2-mixer-2.0-0 (>= 2.6)")
# Only the program goes into the package, not the tests, tools or fuzzers.
set(CPACK_STRIP_FILES ON)
include(CPack)
