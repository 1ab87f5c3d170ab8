# 32-bit ARM with hardware floating point (Debian armhf: Raspberry Pi 2 and later on a
# 32-bit system).
set(ZORBELIN_CROSS_TRIPLET arm-linux-gnueabihf)
set(ZORBELIN_CROSS_PROCESSOR arm)
set(ZORBELIN_CROSS_QEMU qemu-arm-static)
set(ZORBELIN_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes that passing some structs by value changed in GCC 7.1: nothing built here links
# against code from before it, so the notes say nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
