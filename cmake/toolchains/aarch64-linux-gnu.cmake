# 64-bit ARM (Debian arm64: Raspberry Pi 3, 4 and 5 on a 64-bit system).
set(ZORBELIN_CROSS_TRIPLET aarch64-linux-gnu)
set(ZORBELIN_CROSS_PROCESSOR aarch64)
set(ZORBELIN_CROSS_QEMU qemu-aarch64-static)
set(ZORBELIN_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
