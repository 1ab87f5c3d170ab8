# 32-bit ARM with hardware floating point (Debian armhf: Raspberry Pi 2 and later on a
# 32-bit system).
set(ZORBELIN_CROSS_TRIPLET arm-linux-gnueabihf)
set(ZORBELIN_CROSS_PROCESSOR arm)
set(ZORBELIN_CROSS_QEMU qemu-arm-static)
set(ZORBELIN_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
