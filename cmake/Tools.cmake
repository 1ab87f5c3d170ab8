# zorbeln-pack: the word-list encoder (and expander) for sysops and for the build.
add_executable(zorbeln-pack ${PROJECT_SOURCE_DIR}/tools/zorbeln_pack.cpp)
target_link_libraries(zorbeln-pack PRIVATE zorbelin_core)
