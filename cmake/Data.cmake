# The bundled data beside the build: the word list packed by zorbeln-pack, and the
# settings file copied as it is.
set(ZORBELIN_DATA_DIR ${CMAKE_BINARY_DIR}/data)
add_custom_command(
  OUTPUT ${ZORBELIN_DATA_DIR}/zorbeln.dat
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBELIN_DATA_DIR}
  COMMAND zorbeln-pack pack ${PROJECT_SOURCE_DIR}/data/words-fi.txt ${ZORBELIN_DATA_DIR}/zorbeln.dat
  DEPENDS zorbeln-pack ${PROJECT_SOURCE_DIR}/data/words-fi.txt
  COMMENT "Packing the bundled word list into data/zorbeln.dat"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZORBELIN_DATA_DIR}/zorbeln.cfg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg ${ZORBELIN_DATA_DIR}/zorbeln.cfg
  DEPENDS ${PROJECT_SOURCE_DIR}/data/zorbeln.cfg
  VERBATIM)
add_custom_target(zorbelin_data ALL DEPENDS ${ZORBELIN_DATA_DIR}/zorbeln.dat ${ZORBELIN_DATA_DIR}/zorbeln.cfg)
