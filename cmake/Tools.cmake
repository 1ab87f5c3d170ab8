# zorbeln-pack: the word-list encoder (and expander) for sysops and for the build.
add_executable(zorbeln-pack ${PROJECT_SOURCE_DIR}/tools/zorbeln_pack.cpp)
target_link_libraries(zorbeln-pack PRIVATE zorbelin_core)

# zorbeln-reg: the player register tool for sysops.
# Its commands, one family a file, are under tools/reg/.
file(GLOB ZORBELIN_REG_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/reg/*.cpp)
add_executable(zorbeln-reg ${PROJECT_SOURCE_DIR}/tools/zorbeln_reg.cpp ${ZORBELIN_REG_SOURCES})
target_link_libraries(zorbeln-reg PRIVATE zorbelin_core)
