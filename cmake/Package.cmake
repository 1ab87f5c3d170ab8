# cmake --build --preset program --target package: the Debian package (CPack's DEB
# generator) of exactly what cmake/Install.cmake installs, under /usr. The binaries'
# Depends come from dpkg-shlibdeps; packaging/deb-tidy.cmake gives the staged tree the
# Debian form (compressed man pages, the changelog) before it is packed.
set(ZORBELIN_DEB_MAINTAINER "Zorbelin maintainers <maintainers@users.noreply.c-seed-5e18d791.example>"
    CACHE STRING "The Maintainer field of the Debian package")
if(NOT ZORBELIN_DEB_ARCH)
  # Native builds: the architecture dpkg reports (cross toolchain files set their own).
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ZORBELIN_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorbelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZORBELIN_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hangman door game for bulletin-board systems, in Finnish and English")
# Read here: CPack would turn the apostrophes of CPACK_PACKAGE_DESCRIPTION_FILE into &apos;.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-tidy.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZORBELIN_DEB_ARCH})
# Not "games": Debian keeps the binaries of that section in /usr/games, and the door
# stays in bin/ beside its tools, where the set-ups and the source install have it.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read by deb-tidy.cmake inside CPack.
set(CPACK_ZORBELIN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_ZORBELIN_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_ZORBELIN_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_ZORBELIN_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_ZORBELIN_OBJCOPY ${CMAKE_OBJCOPY})
include(CPack)
