# The bundled data beside the build: the word list and its word table made by
# zorbeln-pack, and the settings file copied as it is. zorbeln-pack is named as a target,
# not as its file, so that a cross build (program-arm64, program-armhf) runs it through
# its emulator.
set(ZORBELIN_DATA_DIR ${CMAKE_BINARY_DIR}/data)
add_custom_command(
  OUTPUT ${ZORBELIN_DATA_DIR}/zorbeln.dat ${ZORBELIN_DATA_DIR}/zorbeln.idx
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBELIN_DATA_DIR}
  COMMAND zorbeln-pack pack ${PROJECT_SOURCE_DIR}/data/words-fi.txt ${ZORBELIN_DATA_DIR}/zorbeln.dat
  DEPENDS zorbeln-pack ${PROJECT_SOURCE_DIR}/data/words-fi.txt
  COMMENT "Packing the bundled word list into data/zorbeln.dat and its table data/zorbeln.idx"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZORBELIN_DATA_DIR}/zorbeln.cfg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg ${ZORBELIN_DATA_DIR}/zorbeln.cfg
  DEPENDS ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg
  VERBATIM)
add_custom_target(zorbelin_data ALL DEPENDS ${ZORBELIN_DATA_DIR}/zorbeln.dat ${ZORBELIN_DATA_DIR}/zorbeln.idx
                                           ${ZORBELIN_DATA_DIR}/zorbeln.cfg)

# The English door folder: the word list derived at build time from the Debian word list
# (wamerican or wbritish), the English catalogue and settings naming it. Without a word
# list package the English folder is left out and the build says so.
find_file(ZORBELIN_ENGLISH_DICT NAMES american-english british-english PATHS /usr/share/dict NO_DEFAULT_PATH)
find_program(ZORBELIN_AWK NAMES awk mawk gawk)
set(ZORBELIN_DOOR_EN_DIR ${ZORBELIN_DATA_DIR}/door-en)
if(ZORBELIN_ENGLISH_DICT AND ZORBELIN_AWK)
  add_custom_command(
    OUTPUT ${ZORBELIN_DATA_DIR}/words-en.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBELIN_DATA_DIR}
    COMMAND ${ZORBELIN_AWK} -f ${PROJECT_SOURCE_DIR}/data/derive-words-en.awk
            ${PROJECT_SOURCE_DIR}/data/words-en-blocked.txt ${ZORBELIN_ENGLISH_DICT} > ${ZORBELIN_DATA_DIR}/words-en.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/data/derive-words-en.awk ${PROJECT_SOURCE_DIR}/data/words-en-blocked.txt
            ${ZORBELIN_ENGLISH_DICT}
    COMMENT "Deriving the English word list from ${ZORBELIN_ENGLISH_DICT}")
  add_custom_command(
    OUTPUT ${ZORBELIN_DOOR_EN_DIR}/zorbeln.dat ${ZORBELIN_DOOR_EN_DIR}/zorbeln.idx ${ZORBELIN_DOOR_EN_DIR}/zorbeln.cfg
           ${ZORBELIN_DOOR_EN_DIR}/zorbeln-en.po
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBELIN_DOOR_EN_DIR}
    COMMAND zorbeln-pack pack ${ZORBELIN_DATA_DIR}/words-en.txt ${ZORBELIN_DOOR_EN_DIR}/zorbeln.dat
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/zorbeln-en.cfg ${ZORBELIN_DOOR_EN_DIR}/zorbeln.cfg
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/zorbeln-en.po ${ZORBELIN_DOOR_EN_DIR}/zorbeln-en.po
    DEPENDS zorbeln-pack ${ZORBELIN_DATA_DIR}/words-en.txt ${PROJECT_SOURCE_DIR}/data/zorbeln-en.cfg
            ${PROJECT_SOURCE_DIR}/data/zorbeln-en.po
    COMMENT "Laying the English door folder into data/door-en"
    VERBATIM)
  add_custom_target(zorbelin_data_en ALL
    DEPENDS ${ZORBELIN_DOOR_EN_DIR}/zorbeln.dat ${ZORBELIN_DOOR_EN_DIR}/zorbeln.idx ${ZORBELIN_DOOR_EN_DIR}/zorbeln.cfg
            ${ZORBELIN_DOOR_EN_DIR}/zorbeln-en.po)
  set(ZORBELIN_HAS_ENGLISH ON)
else()
  message(STATUS "No /usr/share/dict/american-english or british-english (Debian wamerican or wbritish): "
                 "the English door folder is not built")
  set(ZORBELIN_HAS_ENGLISH OFF)
endif()
