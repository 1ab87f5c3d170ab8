# cmake --install: the programs, the bundled door-folder files and the man pages.
include(GNUInstallDirs)
install(TARGETS zorbelin zorbeln-pack zorbeln-reg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/data/zorbeln.dat ${CMAKE_BINARY_DIR}/data/zorbeln.idx
              ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbelin)
install(FILES ${PROJECT_SOURCE_DIR}/man/zorbelin.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/man/zorbeln-pack.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/zorbeln-reg.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A door folder ready to copy, and the set-ups for the BBS packages and for standalone play.
install(FILES ${CMAKE_BINARY_DIR}/data/zorbeln.dat ${CMAKE_BINARY_DIR}/data/zorbeln.idx
              ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbelin/door)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbelin/examples
        USE_SOURCE_PERMISSIONS)
# The English door folder, when the build had a Debian word list to derive it from.
if(ZORBELIN_HAS_ENGLISH)
  install(FILES ${ZORBELIN_DOOR_EN_DIR}/zorbeln.dat ${ZORBELIN_DOOR_EN_DIR}/zorbeln.idx ${ZORBELIN_DOOR_EN_DIR}/zorbeln.cfg
                ${ZORBELIN_DOOR_EN_DIR}/zorbeln-en.po DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbelin/door-en)
endif()
# The sysop's documentation: this README, the examples' README and the note on network
# file systems.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/network-file-systems.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.examples.md)
