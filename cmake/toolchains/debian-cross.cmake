# Cross-building with Debian's cross compilers and the target's libraries installed
# through multiarch (scripts/install-deps.sh --cross). The including file sets
# ZORBELIN_CROSS_TRIPLET (the GNU triplet), ZORBELIN_CROSS_PROCESSOR and
# ZORBELIN_CROSS_QEMU (the qemu-user program that runs the target's binaries here) and
# ZORBELIN_DEB_ARCH (the Debian architecture the package is for).
#
# Headers and libraries of the target live beside the host's, in /usr/include/<triplet>
# and /usr/lib/<triplet>, which Debian's cross compilers search on their own. pkg-config
# is pointed at the target's .pc files only, so ncursesw resolves to the target's
# library. Programs that the build runs (zorbeln-pack packing the word list, the test
# discovery) run through qemu-user, found as CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZORBELIN_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${ZORBELIN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZORBELIN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZORBELIN_CROSS_TRIPLET})

set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ZORBELIN_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(ZORBELIN_CROSS_EMULATOR ${ZORBELIN_CROSS_QEMU})
if(ZORBELIN_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORBELIN_CROSS_EMULATOR})
endif()
